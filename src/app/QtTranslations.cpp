/*
 * Passes caption-table texts for standard buttons to Qt in two ways: captionBoxButtons relabels
 * the buttons of one box, and ButtonTranslator answers Qt's text lookups application-wide. Both
 * read the same kButtons table, whose rows tie a button to its caption-table object and to Qt's
 * source text. QtTranslations owns both installed translators and replaces them together on every
 * apply.
 */
#include "app/QtTranslations.h"

#include "app/Localizer.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <array>
#include <utility>

namespace versilla::app {

namespace {

// One row per standard button handled; buttons not in the table keep the toolkit's own text.
struct ButtonRow {
    QMessageBox::StandardButton button;
    const char* object;
    const char* toolkitText; // the toolkit's own source text of the button
};

constexpr std::array<ButtonRow, 8> kButtons{{
    {QMessageBox::Ok, "BoxOk", "OK"},
    {QMessageBox::Yes, "BoxYes", "&Yes"},
    {QMessageBox::No, "BoxNo", "&No"},
    {QMessageBox::Cancel, "BoxCancel", "Cancel"},
    {QMessageBox::Abort, "BoxAbort", "Abort"},
    {QMessageBox::Retry, "BoxRetry", "Retry"},
    {QMessageBox::Ignore, "BoxIgnore", "Ignore"},
    {QMessageBox::Close, "BoxClose", "Close"},
}};

// The toolkit asks for its standard button texts in this context.
constexpr const char* kButtonContext = "QPlatformTheme";

} // namespace

QString boxButtonObject(QMessageBox::StandardButton button) {
    for (const ButtonRow& row : kButtons)
        if (row.button == button)
            return QString::fromLatin1(row.object);
    return {};
}

void captionBoxButtons(QMessageBox& box, const Localizer& localizer) {
    for (const ButtonRow& row : kButtons) {
        QAbstractButton* button = box.button(row.button);
        if (!button)
            continue;
        const QString caption = localizer.caption(1, QString::fromLatin1(row.object));
        if (!caption.isEmpty())
            button->setText(caption);
    }
}

void ButtonTranslator::fill(const Localizer& localizer) {
    // Cleared first, so filling again after a language change keeps no texts from the old
    // language.
    m_texts.clear();
    for (const ButtonRow& row : kButtons) {
        const QString caption = localizer.caption(1, QString::fromLatin1(row.object));
        if (!caption.isEmpty())
            m_texts.insert(QString::fromLatin1(row.toolkitText), caption);
    }
}

QString ButtonTranslator::translate(const char* context, const char* sourceText,
                                    const char* /*disambiguation*/, int /*n*/) const {
    // An empty answer tells Qt that this translator has no text, so the lookup passes on to the
    // translators installed before it.
    if (!context || !sourceText || qstrcmp(context, kButtonContext) != 0)
        return {};
    return m_texts.value(QString::fromLatin1(sourceText));
}

QtTranslations::QtTranslations(const Localizer& localizer) : m_localizer(localizer) {}

QtTranslations::~QtTranslations() {
    removeInstalled();
}

void QtTranslations::removeInstalled() {
    // Removing a translator needs a running application; without one, the translators are only
    // destroyed.
    if (QCoreApplication::instance()) {
        if (m_buttons)
            QCoreApplication::removeTranslator(m_buttons.get());
        if (m_qt)
            QCoreApplication::removeTranslator(m_qt.get());
    }
    m_buttons.reset();
    m_qt.reset();
    m_locale.clear();
}

bool QtTranslations::apply() {
    removeInstalled();
    // With no locale row nothing needs loading, so the result stays true.
    bool loaded = true;
    m_locale = m_localizer.caption(1, QStringLiteral("Locale")).trimmed();
    if (!m_locale.isEmpty()) {
        const QLocale locale(m_locale);
        m_qt = std::make_unique<QTranslator>();
        loaded = m_qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        // A translator that failed to load is dropped instead of installed.
        if (loaded)
            QCoreApplication::installTranslator(m_qt.get());
        else
            m_qt.reset();
    }
    // Installed last, so asked first: the table's button texts win.
    m_buttons = std::make_unique<ButtonTranslator>();
    m_buttons->fill(m_localizer);
    // An empty button translator stays owned but is not installed.
    if (!m_buttons->isEmpty())
        QCoreApplication::installTranslator(m_buttons.get());
    return loaded;
}

} // namespace versilla::app
