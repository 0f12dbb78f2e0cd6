/*
 * Keeps a graph's cursor, read-outs, limits and axis switches in step and records what changed.
 * The position may be fractional while the index is a whole point; the setters of both meet in
 * GoToIndex, which reads the point through XAt and YAt and then calls RefreshCursor. Setters
 * compare first, so storing an equal value raises neither a flag nor the version. A derived view
 * hooks in through the virtual calls.
 */
#include "graphs/graph_cursor.h"

#include <cmath>

#include "base/display_format.h"

namespace vmx::graphs {

int RoundPosition(double x) {
    const double whole = std::floor(x);
    return static_cast<int>(x - whole > 0.5 ? whole + 1 : whole);
}

std::string ReadoutText(double value) { return base::ShownPicture("0.#####", value); }

void GraphCursor::SetCursorPosition(double x) {
    // Written as !(x >= 0) so that NaN is refused along with negatives.
    if (x == cursorPosition_ || !(x >= 0) || x >= pointCount_) return;
    cursorPosition_ = x;
    Changed(ChangedCursor);
    const int index = RoundPosition(x);
    if (index == cursorIndex_) RefreshCursor();
    else GoToIndex(index);
}

void GraphCursor::SetCursorIndex(int i) {
    if (i == cursorIndex_ || i < 0 || i >= pointCount_) return;
    // GoToIndex leaves the position alone, so it is set here.
    cursorPosition_ = i;
    GoToIndex(i);
}

void GraphCursor::GoToIndex(int i) {
    if (i == cursorIndex_ || i < 0 || i >= pointCount_) return;
    cursorIndex_ = i;
    Changed(ChangedCursor);
    // Both read-outs are stored before RefreshCursor, so an override finds them already at the new
    // point.
    SetCursorX(XAt(i));
    SetCursorY(YAt(i));
    RefreshCursor();
}

void GraphCursor::MoveCursor(double delta) {
    if (pointCount_ <= 0) return;
    // Steps add up on the position, not the index: from 0 with step 0.25 the cursor reaches point
    // 1 on the third step, at 0.75.
    const double a = cursorPosition_ + delta;
    if (a < 0) {
        SetCursorPosition(0);
        return;
    }
    // A position at PointCount is refused below, so the cursor stays on the last point.
    SetCursorPosition(RoundPosition(a) > pointCount_ ? pointCount_ : a);
}

void GraphCursor::SetCursorStep(double step) {
    if (step == cursorStep_ || !(step > 0)) return;
    cursorStep_ = step;
    Changed(ChangedSettings);
}

bool GraphCursor::HandleKeyDown(GraphKey key, bool ctrl) {
    if (!ctrl && key == GraphKey::Left) {
        MoveCursor(-cursorStep_);
        return true;
    }
    if (!ctrl && key == GraphKey::Right) {
        MoveCursor(cursorStep_);
        return true;
    }
    return HandleKey(key, ctrl);
}

// Goes round GoToIndex, which would return at once for an unchanged index.
void GraphCursor::RereadCursor() {
    if (cursorIndex_ < 0 || cursorIndex_ >= pointCount_) return;
    SetCursorX(XAt(cursorIndex_));
    SetCursorY(YAt(cursorIndex_));
    RefreshCursor();
}

void GraphCursor::SetPointCount(int n) {
    if (n < 0 || n == pointCount_) return;
    const int old = pointCount_;
    pointCount_ = n;
    Changed(ChangedLimits);
    if (cursorIndex_ >= n) {
        // Straight onto the new last point (or the empty start), whatever the old position.
        const int last = n > 0 ? n - 1 : 0;
        // Set directly, as GoToIndex refuses index 0 of an empty view. With 100 points cut to 50 a
        // cursor on 80 lands on 49; with none left it rests at 0 and the X and Y read-outs keep
        // their last values.
        cursorIndex_ = last;
        cursorPosition_ = last;
        Changed(ChangedCursor);
        if (n > 0) {
            SetCursorX(XAt(last));
            SetCursorY(YAt(last));
            RefreshCursor();
        }
    } else if (old == 0) {
        RereadCursor();
    }
}

namespace {
bool Store(double& field, double v) {
    if (field == v) return false;
    field = v;
    return true;
}
}  // namespace

void GraphCursor::SetMinX(double v) {
    if (Store(minX_, v)) Changed(ChangedLimits);
}
void GraphCursor::SetMaxX(double v) {
    if (Store(maxX_, v)) Changed(ChangedLimits);
}
void GraphCursor::SetMinY(double v) {
    if (Store(minY_, v)) Changed(ChangedLimits);
}
void GraphCursor::SetMaxY(double v) {
    if (Store(maxY_, v)) Changed(ChangedLimits);
}
void GraphCursor::SetCursorX(double v) {
    if (Store(cursorX_, v)) Changed(ChangedCursor);
}
void GraphCursor::SetCursorY(double v) {
    if (Store(cursorY_, v)) Changed(ChangedCursor);
}
void GraphCursor::SetStartX(double v) {
    if (Store(startX_, v)) Changed(ChangedRange);
}
void GraphCursor::SetEndX(double v) {
    if (!Store(endX_, v)) return;
    Changed(ChangedRange);
    // SetStartX does not recompute the level, so a new range is set start first.
    UpdateGeneralLevel();
}
void GraphCursor::SetGeneralLevel(double v) {
    if (Store(generalLevel_, v)) Changed(ChangedRange);
}

void GraphCursor::SetLogX(bool on) {
    if (on == logX_) return;
    logX_ = on;
    Changed(ChangedAxes);
    // The switch is stored before the hook runs, so an override reading LogX sees the new state.
    ApplyLogX();
}

void GraphCursor::SetLogY(bool on) {
    if (on == logY_) return;
    logY_ = on;
    Changed(ChangedAxes);
    ApplyLogY();
}

}  // namespace vmx::graphs
