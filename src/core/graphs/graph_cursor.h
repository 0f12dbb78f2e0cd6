#pragma once
// The state every graph window shares: a cursor stepping over the points of the shown series,
// its read-outs, a selected X range with its general level, and the logarithmic-axis switches.
// What a point's X and Y are, and what the level of a range is, comes from the derived view.
#include <cstdint>
#include <string>

namespace vmx::graphs {

// A fractional point index as a point: a fractional part above 0.5 rounds up, 0.5 and below
// rounds down (2.5 is point 2, 2.51 point 3).
int RoundPosition(double x);

// The read-out pattern of X, Y and levels ("0.#####").
std::string ReadoutText(double value);

// Keys the graph windows act on; anything else is Other.
enum class GraphKey { Left, Right, Up, Down, Space, Other };

// What changed since the window last took the changes; it repaints only what a flag names.
enum GraphChange : unsigned {
    ChangedNothing = 0,
    ChangedCursor = 1u << 0,     // CursorPosition/Index/X/Y and the cursor cross
    ChangedRange = 1u << 1,      // StartX, EndX, GeneralLevel and their captions
    ChangedLimits = 1u << 2,     // MinX/MaxX/MinY/MaxY, PointCount (and with it the commands)
    ChangedAxes = 1u << 3,       // LogX, LogY, dB, X units
    ChangedData = 1u << 4,       // the curve itself: record or mode
    ChangedMarkers = 1u << 5,    // harmonic, sideband and phase markers, user marks
    ChangedMask = 1u << 6,       // the spectrum mask's points or its saved state
    ChangedSettings = 1u << 7,   // marker counts, MaskDX/MaskDY and other settings
};

class GraphCursor {
public:
    GraphCursor() = default;
    virtual ~GraphCursor() = default;
    GraphCursor(const GraphCursor&) = delete;
    GraphCursor& operator=(const GraphCursor&) = delete;

    double CursorPosition() const { return cursorPosition_; }
    int CursorIndex() const { return cursorIndex_; }
    double CursorStep() const { return cursorStep_; }
    double MaxX() const { return maxX_; }
    double MinX() const { return minX_; }
    double MaxY() const { return maxY_; }
    double MinY() const { return minY_; }
    double CursorX() const { return cursorX_; }
    double CursorY() const { return cursorY_; }
    bool LogX() const { return logX_; }
    bool LogY() const { return logY_; }
    int PointCount() const { return pointCount_; }
    double GeneralLevel() const { return generalLevel_; }
    double StartX() const { return startX_; }
    double EndX() const { return endX_; }
    // Zoom, cursor moves, log axes, print and save are usable only with points.
    bool CommandsEnabled() const { return pointCount_ > 0; }

    // Ignored unless x differs from CursorPosition and 0 <= x < PointCount; the cursor then goes
    // to RoundPosition(x).
    void SetCursorPosition(double x);
    // Ignored for the current index or one outside the points; else the cursor goes there and
    // CursorPosition follows, so that the next step starts from the new point.
    void SetCursorIndex(int i);
    // Steps by `delta` points: below the first point the cursor stops on it, past the last on it.
    void MoveCursor(double delta);
    void SetCursorStep(double step);
    // Reads the point under the cursor again (its values changed: another mode, dB, a record).
    void RereadCursor();
    // The arrow keys step the cursor by CursorStep and are handled; other keys go to HandleKey.
    // Returns whether the key was handled.
    bool HandleKeyDown(GraphKey key, bool ctrl);

    // Ignored for a negative or unchanged count; a cursor past the new last point moves onto it,
    // and the first points of an empty view are read at once.
    void SetPointCount(int n);
    void SetMinX(double v);
    void SetMaxX(double v);
    void SetMinY(double v);
    void SetMaxY(double v);
    void SetCursorX(double v);
    void SetCursorY(double v);
    void SetStartX(double v);
    // Also recomputes the general level.
    void SetEndX(double v);
    void SetGeneralLevel(double v);
    void SetLogX(bool on);
    void SetLogY(bool on);

    // The read-outs as the window shows them.
    virtual std::string XText(double x) const { return ReadoutText(x); }
    std::string CursorXText() const { return XText(cursorX_); }
    std::string CursorYText() const { return ReadoutText(cursorY_); }
    std::string StartXText() const { return XText(startX_); }
    std::string EndXText() const { return XText(endX_); }
    std::string GeneralLevelText() const { return ReadoutText(generalLevel_); }

    // Grows by one with every change of state; the window repaints when it differs from the one
    // it drew.
    std::uint64_t Version() const { return version_; }
    // The GraphChange flags gathered since the last call, cleared.
    unsigned TakeChanges() {
        const unsigned c = changes_;
        changes_ = ChangedNothing;
        return c;
    }

protected:
    virtual double XAt(int i) const = 0;
    virtual double YAt(int i) const = 0;
    // The cursor stands on a point again (moved or not): cross point, markers, read-outs.
    virtual void RefreshCursor() {}
    virtual void UpdateGeneralLevel() { SetGeneralLevel(0); }
    // Keys other than the plain arrows; returns whether handled.
    virtual bool HandleKey(GraphKey /*key*/, bool /*ctrl*/) { return false; }
    virtual void ApplyLogX() {}
    virtual void ApplyLogY() {}

    void Changed(unsigned what) {
        changes_ |= what;
        ++version_;
    }

private:
    void GoToIndex(int i);

    double cursorPosition_ = 0;
    int cursorIndex_ = 0;
    double cursorStep_ = 1;
    double maxX_ = 0, minX_ = 0, maxY_ = 0, minY_ = 0;
    double cursorY_ = 0;
    bool logX_ = false, logY_ = false;
    int pointCount_ = 0;
    double generalLevel_ = 0;
    double cursorX_ = 0;
    double startX_ = 0, endX_ = 0;
    std::uint64_t version_ = 0;
    unsigned changes_ = ChangedNothing;
};

}  // namespace vmx::graphs
