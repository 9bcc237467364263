#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/Prompter.h"
#include "lyrics/AssignmentList.h"
#include "lyrics/WordCommands.h"

namespace versilla::lyrics {

/// Windows-1252 text in upper case: a–z and the accented small letters
/// (à–þ without ÷, š, œ, ž, ÿ) become their capitals; ß, µ and everything
/// else stay. Never fails.
std::string upperCase1252(std::string_view text);

/// Where a search starts.
enum class SearchFrom {
    Start,       ///< `s2_vomanfang`: from the first row
    AfterCurrent ///< `s2_abposition`: from the row after the current row
};

/// Finds the first row at or after the start whose TEXT holds `word`, both
/// compared in upper case. A hit becomes the current row (done). Without a hit
/// (also for an empty word, an empty list, or "after" the last row) the
/// current row stays and the result carries 1/70 (from the start) or 1/71
/// (from the position) as an information box. Refused with 1/90 while a row
/// is in edit state.
WordCommandResult findWord(AssignmentList& list, std::string_view word, SearchFrom from);

/// `text` without leading and trailing blanks and control characters.
std::string trimmedForReplace(std::string_view text);

/// The checks of the replace dialog on "&Ersetzen", in order: the trimmed new
/// text empty (16/1), "¤" alone (16/3), two or more "¤" (16/4), one "¤" not
/// last (16/5), "¶" in a text of two or more characters (16/8), equal to the
/// trimmed old text (23/3); " ¤" or " ¶" appended where the message names the
/// mark. Each is an error box that focuses `wort`. None when the text may be used.
std::optional<Refusal> checkReplacement(std::string_view oldText, std::string_view newText);

/// The rules of the replace dialog (the index of its radio group `regeln`).
enum class ReplaceRule {
    CurrentOnly = 0, ///< "nur aktuelles Vorkommen"
    AllAsking = 1,   ///< "alle ersetzen mit Anfrage"
    AllSilent = 2,   ///< "alle ersetzen ohne Anfrage"
};

/// What the replace command did.
struct ReplaceResult {
    /// A check of checkReplacement() failed: show `message`, keep the dialog open.
    bool keepDialogOpen = false;
    /// Rows whose TEXT was replaced.
    int replaced = 0;
    /// Box to show: a refusal, or for the "all" rules the closing count (23/2,
    /// information, with " " and the count appended).
    std::optional<Refusal> message;
};

/// Replaces `oldText` (the current row's TEXT when the dialog opened) by the
/// trimmed `newText`. The checks of checkReplacement() come first. Then:
/// CurrentOnly writes the current row; the "all" rules walk every row whose
/// TEXT equals the trimmed old text exactly (case-sensitive, whole text), and
/// AllAsking makes each such row current and asks 23/1 (question,
/// Yes/No/Cancel: Yes replaces, No skips, Cancel ends the walk). Every row
/// that could be replaced is checked against the save rules before the first
/// one changes: a refusal there is returned and nothing changes. The current
/// row is the one of the start afterwards.
ReplaceResult replaceText(AssignmentList& list, std::string_view oldText, std::string_view newText,
                          ReplaceRule rule, Prompter& prompter);

/// The umlaut replacement's rewrite of one text: ä ö ü Ä Ö Ü ß * become "ae",
/// "oe", "ue", "Ae", "Oe", "Ue", "ss", "+"; `count` gets the number of
/// characters replaced. Never fails.
std::string replaceUmlautsIn(std::string_view text, int& count);

/// Replaces umlauts, "ß" and "*" in every row (hot key on tab 2). Asks 1/140
/// (question, Yes/No, No default); No: nothing. Every row is checked against
/// the save rules with its new text first (a refusal is returned, nothing
/// changes); then every row is saved with its new text, also an unchanged
/// one, and the count is reported with 1/141 (information, " " and the count
/// appended). The views get one reset; the first row is current afterwards.
ReplaceResult replaceUmlauts(AssignmentList& list, Prompter& prompter);

} // namespace versilla::lyrics
