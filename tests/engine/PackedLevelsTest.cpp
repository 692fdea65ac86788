// SPDX-License-Identifier: GPL-3.0-or-later
#include "PackedLevels.h"

#include "TestRunner.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <QRandomGenerator>
#include <QTest>
#include <random>
#include <vector>

Q_DECLARE_METATYPE(std::vector<std::uint16_t>)

namespace {

using CropEngine::PackedLevels;
using Levels = std::vector<std::uint16_t>;

// count levels drawn from distinct values spread over 0 to 400 (more than
// the table has), each value present at least once.
Levels levelsOf(std::size_t count, int distinct, std::uint32_t seed)
{
    QRandomGenerator random(seed);
    Levels values;
    for (int k = 0; k < distinct; ++k)
        values.push_back(std::uint16_t(distinct == 1 ? 0 : k * 400 / (distinct - 1)));
    Levels levels(count);
    for (std::size_t i = 0; i < count; ++i)
        levels[i] = i < values.size() ? values[i] : values[random.bounded(int(values.size()))];
    std::shuffle(levels.begin(), levels.end(), std::mt19937(seed));
    return levels;
}

// The answer of the wide levels, searched as they are.
std::optional<std::pair<std::size_t, std::size_t>> plainAbove(const Levels& levels,
                                                              std::size_t level)
{
    const auto holds = [level](std::uint16_t highest) { return highest > level; };
    const auto first = std::find_if(levels.begin(), levels.end(), holds);
    if (first == levels.end())
        return std::nullopt;
    const auto last = std::find_if(levels.rbegin(), levels.rend(), holds);
    return std::pair{std::size_t(first - levels.begin()), std::size_t(levels.rend() - last - 1)};
}

} // namespace

class PackedLevelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersAsTheWideLevels_data()
    {
        QTest::addColumn<Levels>("levels");
        QTest::addColumn<bool>("narrow");
        QTest::newRow("empty") << Levels{} << true;
        QTest::newRow("all zero") << Levels(50, 0) << true;
        QTest::newRow("one high row") << Levels{0, 0, 370, 0} << true;
        QTest::newRow("few in a photo") << levelsOf(4000, 40, 1) << true;
        QTest::newRow("as many as a byte counts") << levelsOf(6000, 256, 2) << true;
        QTest::newRow("one more than a byte counts") << levelsOf(6000, 257, 3) << false;
        QTest::newRow("every level") << levelsOf(1000, 401, 4) << false;
    }

    // Every level's first and last position above it, before and after a
    // reversal, and the levels back, whatever way they are kept.
    void answersAsTheWideLevels()
    {
        QFETCH(Levels, levels);
        QFETCH(bool, narrow);
        PackedLevels packed(levels);
        QCOMPARE(packed.size(), levels.size());
        QVERIFY(packed.unpacked() == levels);
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t level = 0; level <= 402; ++level)
                QVERIFY2(packed.above(level) == plainAbove(levels, level),
                         qPrintable(QStringLiteral("level %1, pass %2").arg(level).arg(pass)));
            packed.reverse();
            std::reverse(levels.begin(), levels.end());
            QVERIFY(packed.unpacked() == levels);
            QVERIFY(packed == PackedLevels(levels));
        }
        // A byte a level, and the few levels the ranks stand for.
        const std::size_t byteEach = levels.size() + 256 * sizeof(std::uint16_t);
        QCOMPARE(packed.bytes() <= byteEach, narrow);
    }

    void differentLevelsDiffer()
    {
        QVERIFY(!(PackedLevels(Levels{0, 3, 0}) == PackedLevels(Levels{0, 4, 0})));
        QVERIFY(!(PackedLevels(Levels{0, 3, 0}) == PackedLevels(Levels{3, 0, 0})));
        QVERIFY(!(PackedLevels(Levels{0, 3}) == PackedLevels(Levels{0, 3, 0})));
    }
};

TRIMLET_TEST(PackedLevelsTest)
#include "PackedLevelsTest.moc"
