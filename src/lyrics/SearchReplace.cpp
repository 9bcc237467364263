/*
 * Implements the word table's search and replace commands over the rows' Windows-1252 TEXT: a
 * case-insensitive word search, the replace dialog's checks and replacement, and the umlaut
 * rewrite of all rows. Both replacing commands refuse while a row is in edit state. They build
 * every new text and check each row with checkRow before anything is written. Only then do they
 * write all rows inside one beginBulk/endBulk pair through writeTexts. writeTexts hands the rows
 * to rewriteRows, so a late refusal restores the rows already written.
 */
#include "lyrics/SearchReplace.h"

#include <algorithm>

#include "lyrics/Marks.h"

namespace versilla::lyrics {

namespace {

// Builds a refusal from message group/number, appended text, icon and the control to focus; by
// default it is an error box with nothing appended and no focus.
Refusal box(int group, int number, std::string append = {}, PromptIcon icon = PromptIcon::Error,
            std::string focus = {})
{
    return Refusal{MessageId{group, number}, std::move(append), std::move(focus), icon};
}

// The 1/90 refusal every command here returns while a row is in edit state.
Refusal editing() { return box(1, 90, " (a row is in edit state)"); }

char upper1252(char c)
{
    // Works on the unsigned byte value, because plain char may be signed and the high-byte ranges
    // below would then never match.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z')
        return static_cast<char>(u - 32);
    // The small accented letters sit 32 above their capitals, as a–z do; 0xF7 is skipped inside
    // that range.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
        return static_cast<char>(u - 32);
    // These four letters do not follow the 32-step pattern, so each is mapped on its own.
    switch (u) {
    case 0x9A: return '\x8A'; // š
    case 0x9C: return '\x8C'; // œ
    case 0x9E: return '\x8E'; // ž
    case 0xFF: return '\x9F'; // ÿ
    default: return c;
    }
}

// Every byte up to 0x20, the space and all C0 control characters, is trimmed; high bytes are kept
// because of the unsigned cast.
bool isTrimmed(char c) { return static_cast<unsigned char>(c) <= 0x20; }

/// Writes `text` into every row of `recNos` with the save rules; on a refusal
/// the rows already written get their old texts back.
std::optional<Refusal> writeTexts(AssignmentList& list, const std::vector<std::uint32_t>& recNos,
                                  const std::vector<std::string>& texts)
{
    // Record numbers without a position are skipped, so `rows` and `originals` stay paired but may
    // be shorter than `recNos`; `texts` must be indexed in step with `recNos`.
    std::vector<Row> rows;
    std::vector<Row> originals;
    for (std::size_t i = 0; i < recNos.size(); ++i) {
        const int pos = list.positionOfRecNo(recNos[i]);
        if (pos < 0)
            continue;
        originals.push_back(list.row(pos));
        Row r = list.row(pos);
        r.text = texts[i];
        rows.push_back(std::move(r));
    }
    return rewriteRows(list, rows, originals);
}

} // namespace

std::string upperCase1252(std::string_view text)
{
    std::string out(text);
    // Byte-wise mapping, so the result always has the input's length.
    std::transform(out.begin(), out.end(), out.begin(), upper1252);
    return out;
}

WordCommandResult findWord(AssignmentList& list, std::string_view word, SearchFrom from)
{
    if (list.isEditing())
        return WordCommandResult::refused(editing());
    const Refusal miss = box(1, from == SearchFrom::Start ? 70 : 71, {}, PromptIcon::Information);
    // With no current row (position −1), an AfterCurrent search starts at row 0; on the last row,
    // start equals rowCount and the loop finds nothing.
    const int start = from == SearchFrom::Start ? 0 : list.currentPosition() + 1;
    if (word.empty() || list.rowCount() == 0 || start < 0)
        return WordCommandResult::refused(miss);
    const std::string needle = upperCase1252(word);
    for (int pos = start; pos < list.rowCount(); ++pos) {
        // Both sides go through the same table, so "weg" finds "Wegen"; each row's text is
        // converted anew on every call.
        if (upperCase1252(list.row(pos).text).find(needle) != std::string::npos) {
            // Only a hit moves the current row; a miss leaves it as it was.
            list.setCurrentPosition(pos);
            return WordCommandResult::ok();
        }
    }
    return WordCommandResult::refused(miss);
}

std::string trimmedForReplace(std::string_view text)
{
    while (!text.empty() && isTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::optional<Refusal> checkReplacement(std::string_view oldText, std::string_view newText)
{
    // All checks judge the trimmed new text, so "  ab¤ " is checked as "ab¤".
    const std::string text = trimmedForReplace(newText);
    const std::string noSpace = std::string(" ") + kNoSpace;
    const auto marks = std::count(text.begin(), text.end(), kNoSpace);
    const auto refuse = [](int g, int n, std::string append) {
        return box(g, n, std::move(append), PromptIcon::Error, "wort");
    };
    // The order matters: "¤¤" is caught by 16/4 before any later check, and "a¤b" has one mark
    // that is not last and gets 16/5.
    if (text.empty())
        return refuse(16, 1, {});
    if (text.size() == 1 && text[0] == kNoSpace)
        return refuse(16, 3, noSpace);
    if (marks >= 2)
        return refuse(16, 4, noSpace);
    if (marks == 1 && text.back() != kNoSpace)
        return refuse(16, 5, noSpace);
    // A one-character line-break mark passes; only a longer text containing one is refused.
    if (text.size() >= 2 && text.find(kLineBreak) != std::string::npos)
        return refuse(16, 8, std::string(" ") + kLineBreak);
    // The old text is trimmed too, so a difference only in outer blanks still counts as the same
    // text.
    if (trimmedForReplace(oldText) == text)
        return refuse(23, 3, {});
    return std::nullopt;
}

ReplaceResult replaceText(AssignmentList& list, std::string_view oldText, std::string_view newText,
                          ReplaceRule rule, Prompter& prompter)
{
    ReplaceResult result;
    // The dialog checks run before the edit-state check, and only they set keepDialogOpen.
    if (auto refusal = checkReplacement(oldText, newText)) {
        result.keepDialogOpen = true;
        result.message = std::move(refusal);
        return result;
    }
    if (list.isEditing()) {
        result.message = editing();
        return result;
    }
    // Control characters and outer blanks never reach a syllable.
    const std::string replacement = trimmedForReplace(newText);
    const std::string old = trimmedForReplace(oldText);
    const int startPos = list.currentPosition();
    // Without a current row the result is empty: nothing replaced, no message.
    if (startPos < 0)
        return result;
    // The start row is kept by record number so it can be found again after the rewrite.
    const std::uint32_t startRec = list.row(startPos).recNo;

    std::vector<std::uint32_t> candidates;
    // CurrentOnly takes the current row whatever its text; the other rules match the whole stored
    // TEXT against the trimmed old text, case-sensitively.
    if (rule == ReplaceRule::CurrentOnly) {
        candidates.push_back(startRec);
    } else {
        for (int pos = 0; pos < list.rowCount(); ++pos)
            if (list.row(pos).text == old)
                candidates.push_back(list.row(pos).recNo);
    }
    // Each candidate is checked with its new text before any question or write; the first refusal
    // makes that row current and returns with nothing changed.
    for (std::uint32_t r : candidates) {
        Row check = list.row(list.positionOfRecNo(r));
        check.text = replacement;
        if (auto refusal = list.checkRow(check)) {
            list.setCurrentPosition(list.positionOfRecNo(r));
            result.message = std::move(refusal);
            return result;
        }
    }

    std::vector<std::uint32_t> chosen;
    if (rule == ReplaceRule::AllAsking) {
        // Yes collects the row and No skips it; any other answer ends the walk, and rows already
        // answered Yes are still replaced.
        for (std::uint32_t r : candidates) {
            list.setCurrentPosition(list.positionOfRecNo(r));
            Prompt question;
            question.message = MessageId{23, 1};
            question.icon = PromptIcon::Question;
            question.buttons = PromptButtons::YesNoCancel;
            question.defaultAnswer = Answer::Yes;
            const Answer answer = prompter.ask(question);
            if (answer == Answer::Yes)
                chosen.push_back(r);
            else if (answer != Answer::No)
                break;
        }
    } else {
        chosen = candidates;
    }

    std::optional<Refusal> refusal;
    {
        list.beginBulk();
        // The cursor returns to the start row before endBulk, so the single view reset sees it
        // current.
        refusal = writeTexts(list, chosen, std::vector<std::string>(chosen.size(), replacement));
        if (const int pos = list.positionOfRecNo(startRec); pos >= 0)
            list.setCurrentPosition(pos);
        list.endBulk();
    }
    if (refusal) {
        result.message = std::move(refusal);
        return result;
    }
    // The count is the number of chosen rows; if every answer in AllAsking is No it is 0, and 23/2
    // still reports it.
    result.replaced = static_cast<int>(chosen.size());
    if (rule != ReplaceRule::CurrentOnly)
        result.message = box(23, 2, " " + std::to_string(result.replaced), PromptIcon::Information);
    return result;
}

std::string replaceUmlautsIn(std::string_view text, int& count)
{
    std::string out;
    out.reserve(text.size() + 8);
    // Each listed byte is replaced by its spelling from the switch and counted once; every other
    // byte is copied unchanged.
    for (char c : text) {
        const char* with = nullptr;
        switch (static_cast<unsigned char>(c)) {
        case 0xE4: with = "ae"; break;
        case 0xF6: with = "oe"; break;
        case 0xFC: with = "ue"; break;
        case 0xC4: with = "Ae"; break;
        case 0xD6: with = "Oe"; break;
        case 0xDC: with = "Ue"; break;
        case 0xDF: with = "ss"; break;
        case '*': with = "+"; break;
        default: break;
        }
        if (with) {
            out += with;
            // `count` is only added to, never reset, so replaceUmlauts gets the total over all
            // rows.
            ++count;
        } else {
            out += c;
        }
    }
    return out;
}

ReplaceResult replaceUmlauts(AssignmentList& list, Prompter& prompter)
{
    ReplaceResult result;
    if (list.isEditing()) {
        result.message = editing();
        return result;
    }
    Prompt question;
    question.message = MessageId{1, 140};
    question.icon = PromptIcon::Question;
    question.buttons = PromptButtons::YesNo;
    question.defaultAnswer = Answer::No;
    // Any answer but Yes returns an empty result with no message.
    if (prompter.ask(question) != Answer::Yes)
        return result;

    int count = 0;
    std::vector<std::uint32_t> recNos;
    std::vector<std::string> texts;
    // Every row is collected, changed or not, so each one is checked and rewritten.
    for (int pos = 0; pos < list.rowCount(); ++pos) {
        Row check = list.row(pos);
        check.text = replaceUmlautsIn(check.text, count);
        if (auto refusal = list.checkRow(check)) {
            list.setCurrentPosition(pos);
            result.message = std::move(refusal);
            return result;
        }
        recNos.push_back(check.recNo);
        texts.push_back(std::move(check.text));
    }
    list.beginBulk();
    auto refusal = writeTexts(list, recNos, texts);
    list.first();
    list.endBulk();
    if (refusal) {
        result.message = std::move(refusal);
        return result;
    }
    // The total counts replaced characters over all rows, e.g. "Grüße" alone adds 2.
    result.replaced = count;
    result.message = box(1, 141, " " + std::to_string(count), PromptIcon::Information);
    return result;
}

} // namespace versilla::lyrics
