// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Failure.h"

#include <optional>
#include <utility>
#include <variant>

// A value, or the Failure that stands in its place. Read as std::expected
// reads (which the compilers built with here do not all have):
//     if (auto loaded = ImageFile::load(path)) use(*loaded);
//     else report(loaded.error().reason());
// Reaching for the side that is not there throws, as std::get does: a
// mistake, never a way to report anything.
template <typename T> class Result
{
public:
    Result(T value) : m_held(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_held(std::in_place_index<1>, std::move(failure)) {}

    bool has_value() const noexcept { return m_held.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    T& value() & { return std::get<0>(m_held); }
    const T& value() const& { return std::get<0>(m_held); }
    T&& value() && { return std::get<0>(std::move(m_held)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    template <typename U> T value_or(U&& fallback) const&
    {
        return has_value() ? value() : T(std::forward<U>(fallback));
    }
    template <typename U> T value_or(U&& fallback) &&
    {
        return has_value() ? std::move(*this).value() : T(std::forward<U>(fallback));
    }

    const Failure& error() const { return std::get<1>(m_held); }

private:
    std::variant<T, Failure> m_held;
};

// What a write or a check comes to: done, or the Failure that says why not.
template <> class Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    bool has_value() const noexcept { return !m_failure; }
    explicit operator bool() const noexcept { return has_value(); }

    const Failure& error() const { return m_failure.value(); }

private:
    std::optional<Failure> m_failure;
};
