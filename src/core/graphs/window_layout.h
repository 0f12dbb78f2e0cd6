#pragma once
// Which tool bars and controls of the spectrum and signal window a record gets: harmonics for FFT
// spectra, masks, linear masks and defect lines for spectra, the APFC read-outs for responses, the
// middle line and the refined frequency for envelope spectra.
#include "records/node_data.h"

namespace vmx::graphs {

struct WindowLayout {
    bool shown = false;            // the window shows this kind at all
    bool harmonics = false;        // "Harmonicts"
    bool masks = false;            // "Mask", "Linear mask", "Defect type"
    bool apfc = false;             // "APFC"
    bool middleLine = false;       // "Middle line"
    bool refinedFrequency = false; // the refined rotation frequency controls
    bool modeEnabled = false;      // A/V/S
    bool ordersEnabled = false;    // X in orders
    bool phasesEnabled = false;    // phase markers
    bool printMenu = false;        // printing offers the report menu
    bool logX = false;             // the window opens with a logarithmic X axis
    bool operator==(const WindowLayout&) const = default;
};

WindowLayout LayoutFor(const records::TNodeData& rec);

}  // namespace vmx::graphs
