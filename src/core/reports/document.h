#pragma once
// A report as plain data: what is printed, in which order and which parts stay together. The
// render layer lays it out on pages; tests read it without drawing anything. Lengths are
// millimetres unless a field says otherwise; colours are 0xRRGGBB.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vmx::records {
struct TNodeData;
}

namespace vmx::reports {

using Rgb = std::uint32_t;
inline constexpr Rgb kBlack = 0x000000;
inline constexpr Rgb kWhite = 0xFFFFFF;
inline constexpr Rgb kSilver = 0xC0C0C0;

// The picture of the title band. It keeps its aspect ratio inside width x height (0: no limit)
// and stays at the right edge of its box when `keepRightEdge`, else at the left edge.
struct Logo {
    std::string file;
    double maxWidth = 0;
    double maxHeight = 0;
    bool keepRightEdge = true;
    bool inTitleBand = true;  // else at the right edge of every record heading (level 1)
};
// The logo height every report title passes (125 units of 1/96 inch).
inline constexpr double kLogoHeight = 125 * 25.4 / 96;

struct Heading {
    std::string text;
    int level = 1;  // 1 record heading, 2 sub-heading, 3 small caption
};

struct KeyValueList {
    std::string caption;  // printed above the list; empty: none
    std::string keyCaption, valueCaption;  // column captions; both empty: no caption row
    std::vector<std::pair<std::string, std::string>> rows;
};

enum class Align { Left, Right, Center };

struct TableColumn {
    // "group|caption" puts the column under a shared upper caption with its neighbours.
    std::string caption;
    double weight = 1;  // share of the table width
    Align align = Align::Right;
};

struct Table {
    std::string caption;
    std::vector<TableColumn> columns;
    std::vector<std::vector<std::string>> rows;
    // Rows that start a new group get a separating line above them.
    std::vector<std::size_t> groupStarts;
    // Background per cell (row-major, same shape as rows); empty: all white.
    std::vector<std::vector<Rgb>> shading;
    bool captionRow = true;  // false: the rows without the column captions above them
};

struct Memo {
    std::string text;
};

// A chart as data; the render layer draws it through one entry point. VerticalLines draws a line
// across the plot at each point's x (its y is not used), as the windows draw linear-mask lines.
enum class SeriesKind { Line, Bars, Points, Sticks, VerticalLines };
struct ChartSeries {
    std::string name;
    SeriesKind kind = SeriesKind::Line;
    Rgb colour = 0x0000FF;
    std::vector<std::pair<double, double>> points;
};
struct ChartAxis {
    std::string title;
    std::optional<double> min, max;  // none: from the data
    bool logarithmic = false;
};
// A chart of a record: the chart layer draws it as the windows do (when the program has that
// layer), the record's own series replaced by its drawing and the further series (masks) over it.
struct RecordView {
    std::shared_ptr<const records::TNodeData> record;
    int mode = 0;
    bool dB = false;
    bool coloured = true;
    std::size_t recordSeries = 0;  // the first series that come from the record
    bool threeLineValues = false;  // FFT lines as the root of the sum of squares with their neighbours
    double ordersRpm = 0;          // bottom-axis labels in orders of this speed; 0: in Hz
};
struct Chart {
    std::string title;
    ChartAxis x, y;
    std::vector<ChartSeries> series;
    double height = 70;
    bool grid = true;
    Rgb gridColour = 0xC0C0C0;
    bool legend = false;  // the series' names (once each) in the plot's top right corner
    std::optional<RecordView> recordView;
};

// Vector artwork computed in core: sketches, direction diagrams, flatness pictures.
struct Shape {
    enum Kind { Line, Circle, Polygon, Text } kind = Line;
    std::vector<std::pair<double, double>> points;  // Line: 2, Circle: centre, Polygon: corners, Text: anchor
    double radius = 0;                               // Circle
    double width = 0.25;                             // pen width
    Rgb pen = kBlack;
    std::optional<Rgb> fill;
    std::string text;      // Text: centred on the anchor
    double textSize = 8;   // points
    double rotation = 0;   // degrees counter-clockwise
};
// Shapes of the usual kinds; coordinates in millimetres of the drawing.
inline Shape LineShape(double x0, double y0, double x1, double y1, Rgb pen = kBlack, double width = 0.25) {
    Shape s;
    s.points = {{x0, y0}, {x1, y1}};
    s.pen = pen;
    s.width = width;
    return s;
}
inline Shape CircleShape(double x, double y, double radius, std::optional<Rgb> fill, Rgb pen = kBlack, double width = 0.15) {
    Shape s;
    s.kind = Shape::Circle;
    s.points = {{x, y}};
    s.radius = radius;
    s.fill = fill;
    s.pen = pen;
    s.width = width;
    return s;
}
inline Shape PolygonShape(std::vector<std::pair<double, double>> corners, std::optional<Rgb> fill, double width = 0.25) {
    Shape s;
    s.kind = Shape::Polygon;
    s.points = std::move(corners);
    s.fill = fill;
    s.width = width;
    return s;
}
inline Shape TextShape(std::string text, double x, double y, double size = 8, double rotation = 0) {
    Shape s;
    s.kind = Shape::Text;
    s.points = {{x, y}};
    s.text = std::move(text);
    s.textSize = size;
    s.rotation = rotation;
    return s;
}

struct Drawing {
    double width = 40, height = 40;
    std::vector<Shape> shapes;
    bool raster = false;  // drawn at three times the size and reduced, as on screen
    bool vectorInPrint = false;  // raster on screen, but lines and texts on a printer or in a PDF
    std::vector<std::string> labels;  // printed beside the drawing (under it)
};
// Drawings laid out in columns from left to right (the balancing steps).
struct DrawingRow {
    std::string caption;
    std::vector<Drawing> cells;
};

struct Picture {
    std::string file;                 // or
    std::vector<std::uint8_t> bytes;  // an encoded image
    std::optional<std::pair<int, int>> marker;  // position in image pixels
    bool stretch = true;
    double maxHeight = 150;
    std::string caption;
};

// One row of the printed plant tree.
struct TreeRow {
    int level = 0;
    std::string name;
    bool open = false;
    bool isLast = false;
    bool hasChildren = false;
    int image = 0;  // the node's tree picture (its level, +30 when marked deleted)
    int state = -1;
};
struct TreeRows {
    std::vector<TreeRow> rows;
};

using Block = std::variant<Heading, KeyValueList, Table, Memo, Chart, Drawing, DrawingRow, Picture, TreeRows>;

struct Group {
    std::vector<Block> blocks;
    std::string record;         // the record it prints, named in the header of the pages it starts
    bool keepTogether = false;  // moved to a new page whole when it does not fit the rest of one
    bool newPage = false;       // starts a page
};

struct Document {
    std::string name;   // the document name: preview caption and PDF title
    std::string title;  // printed in the title band
    std::optional<Logo> logo;
    bool landscape = false;
    // Groups side by side in this many columns of equal width, each column filled downwards
    // before the next one starts.
    int columns = 1;
    std::vector<Group> groups;
    // Records taken and left out (with the reason), as the command line reports them.
    int printed = 0;
    std::vector<std::pair<std::string, std::string>> skipped;
};

}  // namespace vmx::reports
