// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <QRectF>
#include <QRgb>
#include <span>

// The straightforward single pass over every pixel: the reference the fast
// scan must agree with, in tests and in the benchmark.
std::optional<QRectF> referenceContentRect(std::span<const std::uint8_t> pixels, std::int64_t width,
                                           std::int64_t height, double tolerance);
// The same with border as the colour that counts as empty: a pixel is
// artwork when one of its colour bytes differs from the border's by more
// than 255 less the white cut-off.
std::optional<QRectF> referenceContentRect(std::span<const std::uint8_t> pixels, std::int64_t width,
                                           std::int64_t height, double tolerance, QRgb border);
