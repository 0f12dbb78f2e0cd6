/*
 * Gathers facts about the build and the running system into an AboutInfo and shows them in a
 * dialog. Both constructors end in Build, which creates the widgets once and lets Retranslate fill
 * in the texts. A language change runs Retranslate again on the stored info, so nothing is
 * collected a second time.
 */
#include "about_dialog.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>
#include <thread>

#ifndef VMX_VERSION
#define VMX_VERSION "0.0.0"
#endif

namespace vmx::gui {

namespace {

// The compiler's date of this file, "Mmm dd yyyy".
QDate BuildDate() {
    // The compiler pads a one-digit day with a second space; simplified() reduces it to one so
    // that the "d" in the pattern matches. The C locale is needed because the month names are
    // English whatever the user's language.
    const QString text = QString::fromLatin1(__DATE__).simplified();
    return QLocale::c().toDate(text, "MMM d yyyy");
}

// A small drawn emblem: a spectrum over a baseline.
QPixmap Emblem() {
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 90, 160));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 2, 60, 60, 12, 12);
    p.setBrush(QColor(240, 200, 60));
    const int heights[] = {10, 22, 40, 18, 30, 12, 8};
    // Each bar is 5 wide in a step of 7 and stands on y = 52, just above the baseline: the third
    // starts at x = 23 and y = 12 and is 40 high.
    for (int i = 0; i < 7; ++i) p.drawRect(9 + i * 7, 52 - heights[i], 5, heights[i]);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(8, 53, 56, 53);
    return pm;
}

}  // namespace

AboutInfo CollectAboutInfo() {
    AboutInfo info;
    info.title = QStringLiteral("Velmorix");
    info.version = QStringLiteral(VMX_VERSION);
    const QDate built = BuildDate();
    info.buildDate = built.isValid() ? built.toString("dd.MM.yyyy") : QString::fromLatin1(__DATE__);
    info.buildYear = built.isValid() ? built.year() : 0;
    info.system = QSysInfo::prettyProductName() + "  " + QSysInfo::kernelType() + " " + QSysInfo::kernelVersion();
    // hardware_concurrency() may return 0 when the count is unknown, so at least one processor is
    // reported.
    info.processorCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    info.processorType = QSysInfo::currentCpuArchitecture();
    return info;
}

// The leading space separates the line from the caption that Retranslate puts before it: 8 and
// "x86_64" give " 8 x86_64".
QString ProcessorLine(int count, const QString& type) { return QStringLiteral(" %1 %2").arg(count).arg(type); }

AboutDialog::AboutDialog(QWidget* parent) : AboutDialog(CollectAboutInfo(), parent) {}

AboutDialog::AboutDialog(const AboutInfo& info, QWidget* parent) : QDialog(parent), info_(info) { Build(); }

void AboutDialog::Build() {
    setObjectName("frmAbout");
    auto* emblem = new QLabel(this);
    emblem->setPixmap(Emblem());
    emblem->setAlignment(Qt::AlignTop);
    text_ = new QLabel(this);
    text_->setObjectName("lblAbout");
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    contacts_ = new QLabel(this);
    contacts_->setObjectName("lblContacts");
    contacts_->setOpenExternalLinks(true);
    contacts_->setTextFormat(Qt::RichText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* right = new QVBoxLayout;
    right->addWidget(text_);
    right->addSpacing(8);
    right->addWidget(contacts_);
    auto* top = new QHBoxLayout;
    top->addWidget(emblem);
    top->addSpacing(12);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // The window keeps to its size hint, so it follows the length of the texts after a language
    // change and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Retranslate();
}

void AboutDialog::Retranslate() {
    setWindowTitle(tr("About %1").arg(info_.title));
    QString text = QStringLiteral("<b style='font-size:large'>%1</b><br>").arg(info_.title.toHtmlEscaped());
    text += tr("Version %1").arg(info_.version) + "<br>";
    text += tr("Built %1").arg(info_.buildDate) + "<br>";
    if (info_.buildYear > 0) text += QStringLiteral("&copy; %1 Tervanic").arg(info_.buildYear) + "<br><br>";
    // The label shows this string as rich text, so the system's own strings are escaped to keep a
    // "<" or "&" in them from being read as markup.
    text += tr("Operating system:") + " " + info_.system.toHtmlEscaped() + "<br>";
    text += tr("Processors:") + ProcessorLine(info_.processorCount, info_.processorType).toHtmlEscaped();
    text_->setText(text);
    const QString subject = QStringLiteral("[Q] ") + info_.title;
    const QUrl site(QString::fromLatin1(kWebSite));
    // All three values go into a single arg() call on purpose. The encoded subject contains
    // sequences such as "%5B", which a chained arg() would take for place markers.
    contacts_->setText(tr("Questions and suggestions:") +
                       QStringLiteral("<br><a href='%1'>%2</a><br>"
                                      "<a href='mailto:support@%2?subject=%3'>support@%2</a>")
                           .arg(site.toString(), site.host(), QString(QUrl::toPercentEncoding(subject))));
}

void AboutDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

}  // namespace vmx::gui
