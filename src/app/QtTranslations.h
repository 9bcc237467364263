#pragma once
#include <QHash>
#include <QMessageBox>
#include <QString>
#include <QTranslator>

#include <memory>

namespace versilla::app {

class Localizer;

/// The caption-table object (form 1) that holds the text of a standard box
/// button: "BoxOk", "BoxYes", "BoxNo", "BoxCancel", "BoxAbort", "BoxRetry",
/// "BoxIgnore", "BoxClose"; empty for other buttons.
QString boxButtonObject(QMessageBox::StandardButton button);

/// Gives every standard button of `box` its caption from the caption table of
/// `localizer`'s language; a missing row leaves the button's text as it is.
void captionBoxButtons(QMessageBox& box, const Localizer& localizer);

/// Answers the toolkit's own standard button texts (OK, Yes, No, Cancel, ...
/// wherever the toolkit builds such a button: boxes, file and colour dialogs)
/// with the caption-table texts it was filled with. Everything else it leaves
/// to the translators installed before it.
class ButtonTranslator : public QTranslator {
    Q_OBJECT
public:
    explicit ButtonTranslator(QObject* parent = nullptr) : QTranslator(parent) {}
    /// Reads the button texts of `localizer`'s language (missing rows: none).
    void fill(const Localizer& localizer);
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return m_texts.isEmpty(); }

private:
    QHash<QString, QString> m_texts; // the toolkit's source text -> our caption
};

/// The toolkit's own texts in the interface language: Qt's translation file
/// ("qtbase_<locale>.qm" from the toolkit's translations folder) for the
/// locale the caption table names for the language (form 1, object "Locale",
/// e.g. "de"), and the standard buttons from the caption table. Installed
/// application-wide; apply() again after a language change replaces them.
class QtTranslations {
public:
    explicit QtTranslations(const Localizer& localizer);
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    /// Installs the translations of the localizer's current language, removing
    /// those installed before. Returns false when the locale needs a translation
    /// file that could not be loaded (the toolkit then speaks English); a
    /// language without a "Locale" row, or English, needs none.
    bool apply();
    /// The locale name in use ("" when none).
    const QString& localeName() const { return m_locale; }

private:
    void removeInstalled();

    const Localizer& m_localizer;
    std::unique_ptr<QTranslator> m_qt;
    std::unique_ptr<ButtonTranslator> m_buttons;
    QString m_locale;
};

} // namespace versilla::app
