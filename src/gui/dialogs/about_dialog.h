#pragma once
// The About window: product, version, build date, the system it runs on and the processors.
#include <QDialog>
#include <QString>

class QLabel;

namespace vmx::gui {

// The program's web site: in the About window and in the help menu.
inline constexpr const char* kWebSite = "https://velmorix.example/";

struct AboutInfo {
    QString title;       // product title
    QString version;     // "0.1.0"
    QString buildDate;   // "dd.MM.yyyy"
    int buildYear = 0;
    QString system;      // operating system with its version and kernel
    int processorCount = 0;
    QString processorType;  // CPU architecture
};

// What the window shows, gathered from the build and the running system.
AboutInfo CollectAboutInfo();
// " %d %s": the processor line.
QString ProcessorLine(int count, const QString& type);

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    explicit AboutDialog(const AboutInfo& info, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void Build();
    void Retranslate();
    AboutInfo info_;
    QLabel* text_ = nullptr;
    QLabel* contacts_ = nullptr;
};

}  // namespace vmx::gui
