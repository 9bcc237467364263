#pragma once
#include "app/dialogs/ListDialog.h"

class QComboBox;
class QLabel;

namespace versilla::app {

/// A dialog that picks one channel 1 to 16 from the drop-down list `TextSpur`.
/// The setting's current value preselects its entry; 0 (blank) preselects "1".
class ChannelDialog : public ListDialog {
    Q_OBJECT
public:
    /// The channel chosen with "&Speichern" (1 to 16); nullopt until then and
    /// after "&Abbrechen".
    std::optional<int> result() const;

    QComboBox* TextSpur = nullptr;

protected:
    ChannelDialog(QWidget* parent, const char* className, int formNumber, const QString& title, int width,
                  int height, const QStringList& lines, int current, const Localizer* localizer,
                  std::optional<QColor> background);
};

/// "Text-Ausgabekanal festlegen": the channel of the text output track for
/// format-1 songs (setting "TEXTSPUR").
class TForm12 : public ChannelDialog {
    Q_OBJECT
public:
    TForm12(QWidget* parent, int current, const Localizer* localizer = nullptr,
            std::optional<QColor> background = std::nullopt);
    /// Shows the dialog modally; the chosen channel, or nullopt when cancelled.
    static std::optional<int> choose(QWidget* parent, int current, const Localizer* localizer,
                                     std::optional<QColor> background = std::nullopt);
};

/// "Melodiekanal festlegen": the melody channel (setting "MELODIE").
class TForm13 : public ChannelDialog {
    Q_OBJECT
public:
    TForm13(QWidget* parent, int current, const Localizer* localizer = nullptr,
            std::optional<QColor> background = std::nullopt);
    /// Shows the dialog modally; the chosen channel, or nullopt when cancelled.
    static std::optional<int> choose(QWidget* parent, int current, const Localizer* localizer,
                                     std::optional<QColor> background = std::nullopt);
    /// The same dialog with `proposal` shown as a line below the list, which
    /// preselects `suggested`; used when a song is opened with no melody channel.
    static std::optional<int> propose(QWidget* parent, int suggested, const QString& proposal,
                                      const Localizer* localizer, std::optional<QColor> background = std::nullopt);

    /// Shows `text` as a line between the list and the buttons (label
    /// `vorschlagtext`), widening and heightening the dialog for it.
    void showProposal(const QString& text);
    QLabel* vorschlagtext = nullptr;
};

} // namespace versilla::app
