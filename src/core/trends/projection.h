#pragma once
// The small 3D view of the spectrum stack: frequency across, amplitude up and the spectra one
// behind another, turned by a rotation and an elevation, scaled by a zoom and shifted by two
// offsets, projected without perspective onto the chart's area. Screen and print draw through it.
namespace vmx::trends {

// The view controls and their ranges.
struct StackCamera {
    static constexpr int kZoomMin = 1, kZoomMax = 500;
    static constexpr int kAngleMin = 270, kAngleMax = 360;
    static constexpr int kOffsetMin = -1500, kOffsetMax = 1500;
    int zoom = 100;       // percent
    int rotation = 345;   // degrees; 360 looks straight at the front spectrum
    int elevation = 345;  // degrees; 360 looks level, 270 from above
    int horizontalOffset = 0;  // pixels
    int verticalOffset = 0;    // pixels
};

// The values a view shows: the frequency and amplitude ranges and the number of spectra.
struct StackBox {
    double xMin = 0, xMax = 1;
    double yMin = 0, yMax = 1;
    int depth = 1;  // spectra one behind another; Z runs 0 (front) .. depth - 1 (back)
};

struct ScreenPoint {
    double x = 0;  // pixels from the left of the area
    double y = 0;  // pixels from the top
};

class StackProjection {
public:
    // `width` x `height` pixels of chart area.
    StackProjection(const StackCamera& camera, const StackBox& box, double width, double height);

    // Where (frequency, amplitude, Z) lands in the area.
    ScreenPoint Project(double x, double y, double z) const;
    // The frequency under a horizontal pixel position along the front spectrum's base line.
    double FrequencyAt(double screenX) const;
    // How far back a Z lies on screen; drawing from the largest down hides what lies behind.
    double Distance(double z) const;

private:
    // The point in the box's own units (x -1..1, y 0..1, z 0..twice the depth share), turned:
    // u across the screen, v up, w away from the viewer.
    void Rotate(double x, double y, double z, double& u, double& v, double& w) const;

    StackBox box_;
    double width_, height_;
    double cosR_, sinR_, cosE_, sinE_;
    double scale_, centreX_, centreY_;
    double depthShare_;
};

}  // namespace vmx::trends
