/*
 * Checks the projection that draws a stack of spectra in perspective on an 800 by 500 area. Points
 * go in as frequency, level and depth and come out as screen coordinates, with y growing downward.
 * Expectations compare projected points with each other or with the default camera, so they do not
 * depend on exact pixel values.
 */
#include <gtest/gtest.h>

#include "trends/projection.h"

namespace vmx::trends {
namespace {

// Frequencies 0 to 1000, levels 0 to 5 and ten spectra, which puts the backmost one at depth 9.
const StackBox kBox{0, 1000, 0, 5, 10};

TEST(Projection, FrequencyUnderTheMouseInvertsTheFrontLine) {
    // FrequencyAt gets only a screen x, so it can undo Project only along the front line, where
    // level and depth are 0.
    for (const StackCamera camera : {StackCamera{}, StackCamera{250, 300, 280, 40, -30}, StackCamera{1, 360, 360, 0, 0}}) {
        const StackProjection p(camera, kBox, 800, 500);
        for (const double f : {0.0, 123.0, 999.0})
            EXPECT_NEAR(p.FrequencyAt(p.Project(f, 0, 0).x), f, 1e-6) << camera.rotation;
    }
}

TEST(Projection, BackSpectraLieBehindAndAboveTheFront) {
    const StackProjection p(StackCamera{}, kBox, 800, 500);
    const ScreenPoint front = p.Project(500, 0, 0), back = p.Project(500, 0, 9);
    EXPECT_LT(back.y, front.y);  // seen from above
    EXPECT_GT(back.x, front.x);  // turned
    EXPECT_GT(p.Distance(9), p.Distance(0));
    // Louder is higher on screen.
    EXPECT_LT(p.Project(500, 5, 0).y, front.y);
    // Looking level and straight, every spectrum covers the front one.
    const StackProjection flat(StackCamera{100, 360, 360, 0, 0}, kBox, 800, 500);
    EXPECT_NEAR(flat.Project(500, 0, 9).x, flat.Project(500, 0, 0).x, 1e-9);
    EXPECT_NEAR(flat.Project(500, 0, 9).y, flat.Project(500, 0, 0).y, 1e-9);
}

TEST(Projection, TheWholeBoxFitsTheAreaAndZoomAndOffsetsMoveIt) {
    const StackProjection p(StackCamera{}, kBox, 800, 500);
    for (const double x : {0.0, 1000.0})
        for (const double y : {0.0, 5.0})
            for (const double z : {0.0, 9.0}) {
                const ScreenPoint s = p.Project(x, y, z);
                EXPECT_GE(s.x, 0);
                EXPECT_LE(s.x, 800);
                EXPECT_GE(s.y, 0);
                EXPECT_LE(s.y, 500);
            }
    StackCamera zoomed;
    zoomed.zoom = 200;
    const StackProjection z(zoomed, kBox, 800, 500);
    const double span = p.Project(1000, 0, 0).x - p.Project(0, 0, 0).x;
    // Zoom works as a percentage: 200 doubles the span of the default camera.
    EXPECT_NEAR(z.Project(1000, 0, 0).x - z.Project(0, 0, 0).x, 2 * span, 1e-6);
    StackCamera shifted;
    shifted.horizontalOffset = 30;
    shifted.verticalOffset = -20;
    const StackProjection s(shifted, kBox, 800, 500);
    // Offsets are plain screen pixels, unaffected by the perspective.
    EXPECT_NEAR(s.Project(0, 0, 0).x - p.Project(0, 0, 0).x, 30, 1e-9);
    EXPECT_NEAR(s.Project(0, 0, 0).y - p.Project(0, 0, 0).y, -20, 1e-9);
}

}  // namespace
}  // namespace vmx::trends
