/*
 * Exercises the graph cursor through a small subclass whose coordinates follow from the index, so
 * a cursor X of 140 proves point 14. A fractional position is kept beside the whole index it
 * rounds to, and positions, moves and arrow keys all work on that pair. The tests fix the
 * rounding, the behaviour at both ends, what a changed point count does to the cursor, and the
 * change flags collected through TakeChanges.
 */
#include "graphs/graph_cursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace vmx::graphs {
namespace {

// Point i at X = 10 i, Y = 100 + i; counts the cursor refreshes.
class TestCursor : public GraphCursor {
public:
    // The counters are already zero and the overrides in force when this body runs, so a callback
    // made by SetPointCount is counted too.
    explicit TestCursor(int n) { SetPointCount(n); }
    int refreshes = 0;
    int levels = 0;

protected:
    double XAt(int i) const override { return 10.0 * i; }
    double YAt(int i) const override { return 100.0 + i; }
    void RefreshCursor() override { ++refreshes; }
    void UpdateGeneralLevel() override { ++levels; }
};

TEST(GraphCursor, RoundingRule) {
    struct Case {
        double x;
        int index;
    };
    // Exactly one half goes down and anything above it up: 2.5 gives 2, 2.51 gives 3. This is not
    // rounding to even, since 1.5 gives 1 in the arrow key test.
    for (const Case c : std::vector<Case>{{2.5, 2}, {2.51, 3}, {2.49, 2}, {0.5, 0}, {0.500001, 1}, {3.0, 3}, {0, 0}}) {
        EXPECT_EQ(RoundPosition(c.x), c.index) << c.x;
        TestCursor cur(10);
        cur.SetCursorPosition(c.x);
        EXPECT_EQ(cur.CursorIndex(), c.index) << c.x;
        EXPECT_DOUBLE_EQ(cur.CursorX(), 10.0 * c.index) << c.x;
        EXPECT_DOUBLE_EQ(cur.CursorY(), 100.0 + c.index) << c.x;
    }
}

TEST(GraphCursor, PositionsOutsideThePointsAreIgnored) {
    TestCursor cur(10);
    cur.SetCursorPosition(4);
    // The limit applies before rounding: -0.1 is nearest to point 0 and still refused. 10.0 equals
    // the count, one past the last index.
    for (double x : {-0.1, 10.0, 12.0}) {
        cur.SetCursorPosition(x);
        EXPECT_EQ(cur.CursorIndex(), 4) << x;
        EXPECT_DOUBLE_EQ(cur.CursorPosition(), 4) << x;
    }
    cur.SetCursorIndex(10);
    cur.SetCursorIndex(-1);
    EXPECT_EQ(cur.CursorIndex(), 4);
    // A position on the same point only refreshes the cursor.
    const int before = cur.refreshes;
    cur.SetCursorPosition(4.3);
    EXPECT_EQ(cur.CursorIndex(), 4);
    EXPECT_EQ(cur.refreshes, before + 1);
}

TEST(GraphCursor, MovesStopOnTheFirstAndLastPoint) {
    struct Case {
        double start, delta;
        int index;
    };
    // The ends differ: 1 - 5 goes to point 0, while 8 + 3 leaves the cursor on 8. The sum is
    // rounded like a position set directly, so 3 + 0.5 stays on 3 and 3 + 0.51 reaches 4.
    for (const Case c : std::vector<Case>{{8, 1, 9}, {9, 1, 9}, {9, 5, 9}, {8, 3, 8}, {1, -1, 0}, {1, -5, 0},
                                          {0.4, -1, 0}, {3, 0.5, 3}, {3, 0.51, 4}}) {
        TestCursor cur(10);
        cur.SetCursorPosition(c.start);
        cur.MoveCursor(c.delta);
        EXPECT_EQ(cur.CursorIndex(), c.index) << c.start << " + " << c.delta;
    }
}

TEST(GraphCursor, ArrowKeysStepByTheCursorStep) {
    TestCursor cur(10);
    cur.SetCursorStep(0.25);
    // Fractions must add up in the position: six steps of 0.25 make 1.5. If each step began at the
    // rounded index, 0.25 would fall back to 0 and the cursor would never leave the point.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(cur.HandleKeyDown(GraphKey::Right, false));
    EXPECT_DOUBLE_EQ(cur.CursorPosition(), 1.5);
    EXPECT_EQ(cur.CursorIndex(), 1);
    EXPECT_TRUE(cur.HandleKeyDown(GraphKey::Left, false));
    EXPECT_DOUBLE_EQ(cur.CursorPosition(), 1.25);
    EXPECT_FALSE(cur.HandleKeyDown(GraphKey::Space, false));
    EXPECT_FALSE(cur.HandleKeyDown(GraphKey::Right, true));  // Ctrl+arrow belongs to the view
    EXPECT_DOUBLE_EQ(cur.CursorPosition(), 1.25);
    // A point chosen directly is where the next step starts.
    cur.SetCursorIndex(6);
    cur.HandleKeyDown(GraphKey::Right, false);
    EXPECT_DOUBLE_EQ(cur.CursorPosition(), 6.25);
}

TEST(GraphCursor, PointCountEnablesCommandsAndPullsTheCursorBack) {
    TestCursor cur(0);
    EXPECT_FALSE(cur.CommandsEnabled());
    cur.MoveCursor(1);
    cur.HandleKeyDown(GraphKey::Right, false);
    EXPECT_EQ(cur.CursorIndex(), 0);
    EXPECT_DOUBLE_EQ(cur.CursorPosition(), 0);

    cur.SetPointCount(20);
    EXPECT_TRUE(cur.CommandsEnabled());
    cur.SetCursorPosition(15);
    cur.SetPointCount(-3);  // ignored
    EXPECT_EQ(cur.PointCount(), 20);
    cur.SetPointCount(16);  // the cursor is still inside
    EXPECT_EQ(cur.CursorIndex(), 15);
    cur.SetPointCount(15);  // exactly the cursor's index: it is past the last point now
    EXPECT_EQ(cur.CursorIndex(), 14);
    EXPECT_DOUBLE_EQ(cur.CursorX(), 140);
    cur.SetPointCount(16);
    cur.SetPointCount(8);
    EXPECT_EQ(cur.CursorIndex(), 7);
    EXPECT_DOUBLE_EQ(cur.CursorPosition(), 7);
    EXPECT_DOUBLE_EQ(cur.CursorX(), 70);
    cur.MoveCursor(-1);
    EXPECT_EQ(cur.CursorIndex(), 6);
    cur.SetPointCount(0);
    EXPECT_FALSE(cur.CommandsEnabled());
    EXPECT_EQ(cur.CursorIndex(), 0);
}

TEST(GraphCursor, UnchangedValuesChangeNothing) {
    TestCursor cur(10);
    // Empties the flags raised while the cursor was built, so the check below sees only what the
    // setters add.
    cur.TakeChanges();
    const auto v = cur.Version();
    cur.SetPointCount(10);
    cur.SetCursorIndex(0);
    cur.SetStartX(0);
    cur.SetEndX(0);
    cur.SetLogX(false);
    cur.SetMaxY(0);
    EXPECT_EQ(cur.Version(), v);
    EXPECT_EQ(cur.TakeChanges(), ChangedNothing);
    EXPECT_EQ(cur.levels, 0);

    cur.SetEndX(50);
    EXPECT_EQ(cur.levels, 1);  // the end of a range recomputes its level
    cur.SetStartX(5);
    EXPECT_EQ(cur.levels, 1);
    cur.SetLogY(true);
    cur.SetCursorIndex(3);
    EXPECT_GT(cur.Version(), v);
    // Flags gather over several setters until they are read, and reading clears them, so the
    // second call returns nothing.
    EXPECT_EQ(cur.TakeChanges(), unsigned{ChangedRange | ChangedAxes | ChangedCursor});
    EXPECT_EQ(cur.TakeChanges(), ChangedNothing);
}

TEST(GraphCursor, ReadoutsUseFiveDecimalsAtMost) {
    TestCursor cur(10);
    cur.SetCursorX(12.3456789);
    EXPECT_EQ(cur.CursorXText(), "12.34568");
    cur.SetCursorY(2);
    EXPECT_EQ(cur.CursorYText(), "2");
}

}  // namespace
}  // namespace vmx::graphs
