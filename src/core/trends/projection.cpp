/*
 * Turns frequency, amplitude and spectrum position into pixels for a rotated box seen without
 * perspective. The constructor repairs the ranges, computes the angles and fits the box to the
 * area; afterwards nothing changes. Project and Distance share Rotate, and FrequencyAt inverts
 * Project along the front base line, so drawing and reading back agree.
 */
#include "trends/projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vmx::trends {

namespace {

// The box's proportions before the zoom: as wide as two, as high as one, and as deep as its
// spectra need, at most one.
constexpr double kHalfWidth = 1.0;
constexpr double kHeight = 1.0;
// Five spectra give a share of 0.4; from 13 on the share stays at 1.
constexpr double kDepthPerSpectrum = 0.08;

double Clamp(int v, int lo, int hi) { return static_cast<double>(std::clamp(v, lo, hi)); }

}  // namespace

StackProjection::StackProjection(const StackCamera& camera, const StackBox& box, double width, double height)
    : box_(box), width_(std::max(width, 1.0)), height_(std::max(height, 1.0)) {
    // The negated test also catches a NaN upper end. A range of positive width is needed because
    // Rotate divides by it.
    if (!(box_.xMax > box_.xMin)) box_.xMax = box_.xMin + 1;
    if (!(box_.yMax > box_.yMin)) box_.yMax = box_.yMin + 1;
    box_.depth = std::max(box_.depth, 1);
    const double rad = std::numbers::pi / 180;
    // The control's 270..360 becomes a turn of 90..0 degrees; the default 345 is 15.
    const double rotation =
        (360 - Clamp(camera.rotation, StackCamera::kAngleMin, StackCamera::kAngleMax)) * rad;
    const double elevation =
        (360 - Clamp(camera.elevation, StackCamera::kAngleMin, StackCamera::kAngleMax)) * rad;
    cosR_ = std::cos(rotation);
    sinR_ = std::sin(rotation);
    cosE_ = std::cos(elevation);
    sinE_ = std::sin(elevation);
    depthShare_ = std::min(1.0, kDepthPerSpectrum * box_.depth);

    // Fit the turned box's corners into the area at zoom 100, then zoom about the centre.
    double uMin = 1e300, uMax = -1e300, vMin = 1e300, vMax = -1e300;
    // A linear turn has its extremes at the corners, so these eight points bound the whole box.
    // Depth is at least 1, which keeps the spread above zero even at 90 degrees.
    for (const double x : {-kHalfWidth, kHalfWidth})
        for (const double y : {0.0, kHeight})
            for (const double z : {0.0, depthShare_ * 2}) {
                const double w = -x * sinR_ + z * cosR_;
                const double u = x * cosR_ + z * sinR_;
                const double v = y * cosE_ + w * sinE_;
                uMin = std::min(uMin, u);
                uMax = std::max(uMax, u);
                vMin = std::min(vMin, v);
                vMax = std::max(vMax, v);
            }
    const double margin = 0.92;
    // One scale for both axes keeps the proportions; the tighter axis fills 92 percent of the area
    // at zoom 100.
    scale_ = margin * std::min(width_ / (uMax - uMin), height_ / (vMax - vMin)) *
             Clamp(camera.zoom, StackCamera::kZoomMin, StackCamera::kZoomMax) / 100;
    centreX_ = width_ / 2 - scale_ * (uMin + uMax) / 2 + camera.horizontalOffset;
    // The sign differs from centreX_ because v grows upwards and screen Y downwards; a positive
    // offset moves the picture down.
    centreY_ = height_ / 2 + scale_ * (vMin + vMax) / 2 + camera.verticalOffset;
}

void StackProjection::Rotate(double x, double y, double z, double& u, double& v, double& w) const {
    const double nx = -kHalfWidth + 2 * kHalfWidth * (x - box_.xMin) / (box_.xMax - box_.xMin);
    const double ny = kHeight * (y - box_.yMin) / (box_.yMax - box_.yMin);
    // The last spectrum lands on the back face: with five, z = 4 gives 0.8. A single spectrum
    // stays at the front, avoiding a division by zero.
    const double nz = box_.depth > 1 ? 2 * depthShare_ * z / (box_.depth - 1) : 0;
    u = nx * cosR_ + nz * sinR_;
    w = -nx * sinR_ + nz * cosR_;
    v = ny * cosE_ + w * sinE_;
}

ScreenPoint StackProjection::Project(double x, double y, double z) const {
    double u = 0, v = 0, w = 0;
    Rotate(x, y, z, u, v, w);
    return {centreX_ + scale_ * u, centreY_ - scale_ * v};
}

double StackProjection::FrequencyAt(double screenX) const {
    // Along the front base line the screen X is linear in the frequency.
    const double x0 = Project(box_.xMin, box_.yMin, 0).x;
    const double x1 = Project(box_.xMax, box_.yMin, 0).x;
    // Seen end-on, the base line can shrink to one position, where no frequency can be told apart.
    if (x1 == x0) return box_.xMin;
    // With 0..100 drawn from pixel 50 to 250, pixel 100 reads 25. Positions beyond the ends
    // extrapolate and are not clamped.
    return box_.xMin + (screenX - x0) / (x1 - x0) * (box_.xMax - box_.xMin);
}

double StackProjection::Distance(double z) const {
    double u = 0, v = 0, w = 0;
    // X and Y are held fixed so that distances of different spectra compare by Z alone.
    Rotate(box_.xMin, box_.yMin, z, u, v, w);
    return w;
}

}  // namespace vmx::trends
