#pragma once
// The balancing report: per balancing record its attributes, value table, parameters and the
// balancing procedure step by step with a direction diagram per reading and weight.
#include <string>
#include <vector>

#include "records/node_data.h"
#include "reports/document.h"
#include "reports/report_input.h"

namespace vmx::reports {

// One diagram of a step: the reading or weight and its direction.
struct StepDiagram {
    std::string no;  // "Point 1", "Plane 2"
    double amplitude = 0;
    double angle = 0;
    std::optional<double> frequency;  // rotation frequency; none for the trial weights
};
struct BalancingStep {
    std::string name;  // "Step 0. Initial reading (Run_0)"
    std::vector<StepDiagram> diagrams;
};
std::vector<BalancingStep> BalancingSteps(const records::TNodeData& rec);

// The direction diagram of an angle in degrees: a circle with an arrow from the centre, turned
// counter-clockwise from the right, and the four angle marks around it.
Drawing DirectionDiagram(double angle, double size);

Document BuildBalancingReport(const ReportInput& in);

}  // namespace vmx::reports
