/*
 * Shows help in a separate top-level window holding one text browser. showPage loads an HTML file,
 * with relative links resolved against that file's folder, or shows the requested name as plain
 * text.
 */
#include "app/HelpWindow.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace versilla::app {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Versilla"));
    resize(640, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("helpBrowser"));
    browser->setOpenExternalLinks(true);
    layout->addWidget(browser);
}

void HelpWindow::showPage(const QString& page) {
    // "file.html#anchor" opens the file at that anchor.
    const qsizetype hash = page.lastIndexOf(QLatin1Char('#'));
    // The name is split at '#' only when the whole name is not itself an existing file, and a '#'
    // at index 0 never splits it.
    const QString file = hash > 0 && !QFileInfo::exists(page) ? page.left(hash) : page;
    if (QFileInfo::exists(file)) {
        browser->setSearchPaths({QFileInfo(file).absolutePath()});
        QUrl url = QUrl::fromLocalFile(file);
        // A shorter file name means the split happened, so the text after '#' becomes the URL
        // fragment.
        if (file.size() < page.size()) url.setFragment(page.mid(hash + 1));
        browser->setSource(url);
    } else {
        browser->setPlainText(page);
    }
    show();
    raise();
    activateWindow();
}

} // namespace versilla::app
