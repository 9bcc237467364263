/*
 * Turns a CR LF lyric text into the assignment text and walks that text syllable by syllable,
 * using 1-based indexes inside the loops and 0-based positions outside them. syllableStep is the
 * single step. countSyllablesLeft, countSyllableSteps, syllableIndexAt and positionOfSyllable
 * repeat it from a position, each moving on to the step's nextPosition, and writesAnyRow and
 * writesSyllableRow decide which steps count. AssignmentTextState keeps the built text, the
 * next-syllable position and the lyric text it was built from, so enterTab rebuilds only when that
 * text changes.
 */
#include "lyrics/AssignmentText.h"

#include "lyrics/Marks.h"

#include <algorithm>

namespace versilla::lyrics {

namespace {

// Only isGap treats this byte as a gap, so syllable walks skip it after a boundary, but it never
// ends a syllable by itself.
constexpr char kLowQuote = '\x82'; // skipped between syllables like a blank

// Used only by buildAssignmentText, which keeps 0x82 like any other byte.
bool isBlankOrHyphen(char c) { return c == ' ' || c == '-'; }

bool isGap(char c) { return c == ' ' || c == '-' || c == kLowQuote; }

// 1-based access, as the walks below count.
char at(std::string_view text, int i) { return text[static_cast<std::size_t>(i - 1)]; }

// From the 1-based position b, moves over blanks, hyphens and 0x82. True when a
// character that is none of these is reached (b then points at it).
bool skipGap(std::string_view text, int& b)
{
    const int length = static_cast<int>(text.size());
    // After a line break, b can arrive as length + 1 or more, because the walk adds 2 to step over
    // the line feed.
    if (b > length)
        return false;
    while (b <= length && isGap(at(text, b)))
        ++b;
    return b <= length;
}

// Used by writesAnyRow, so a step whose text is only blanks writes no row.
std::string_view withoutTrailingBlanks(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

} // namespace

// Example: "  la-la \r\nda" loses its two leading blanks, keeps the hyphen and loses the blank
// before the CR. The CR becomes 0xB6 and LF and the LF adds nothing, which gives "la-la", 0xB6,
// LF, "da".
std::string buildAssignmentText(std::string_view lyricText)
{
    std::string result;
    result.reserve(lyricText.size() + lyricText.size() / 16);
    bool keptAny = false;
    char previousKept = 0;
    for (std::size_t k = 0; k < lyricText.size(); ++k) {
        const char c = lyricText[k];
        if (isBlankOrHyphen(c)) {
            if (!keptAny)
                continue; // leading blanks and hyphens of the text
            if (k + 1 < lyricText.size()) {
                const char next = lyricText[k + 1];
                if (next == ' ' || next == '\r' || next == '-')
                    continue; // of a run only the last stays; none before a line end
            }
            if (previousKept == '\n')
                continue; // leading blanks and hyphens of a line
        }
        if (c == '\r') {
            result += kLineBreak;
            result += '\n';
        } else if (c != '\n') {
            result += c;
        }
        keptAny = true;
        // previousKept becomes the LF even though the LF adds nothing, and that is what lets the
        // check above drop blanks that open the next line.
        previousKept = c;
    }
    while (!result.empty()) {
        const char last = result.back();
        // The cast keeps bytes from 0x80 up from counting as below 33, since they are negative
        // where char is signed.
        if (static_cast<unsigned char>(last) < 33 || last == kLineBreak || last == '-')
            result.pop_back();
        else
            break;
    }
    return result;
}

// Example: in "la la" from 0, i passes over l, a and the blank (count 3), and skipGap moves b from
// 3 to 4. The loop leaves with i at 4, so nextPosition is 3 and the selection is "la " of length
// 3. A hyphen in place of the blank gives count 2, selection "la" and hyphen set.
SyllableStep syllableStep(std::string_view text, int position)
{
    SyllableStep step;
    const int length = static_cast<int>(text.size());
    if (position < 0)
        position = 0;
    if (position > length)
        position = length;
    int count = 0;
    int b = 0;
    bool found = false;
    int i = position + 1;
    for (; i <= length && !found; ++i) {
        const char c = at(text, i);
        if (c != '-')
            ++count;
        // When skipGap runs off the end, found stays false and the loop keeps counting the
        // remaining characters up to the text's end.
        if (c == ' ' || c == '-' || c == kLineBreak) {
            b = c == kLineBreak ? i + 2 : i; // after 0xB6 its line feed goes too
            if (c == kLineBreak)
                step.lineBreak = true;
            if (c == '-')
                step.hyphen = true;
            found = skipGap(text, b);
        }
    }
    // The loop counted one past the character it stopped at.
    step.selStart = position;
    // Both forms turn the 1-based b into a 0-based position. i - 1 is used when the walk found no
    // next syllable, where b is stale or 0 and i is length + 1.
    step.nextPosition = i < b ? b - 1 : i - 1;
    // Example: "la" followed by a final 0xB6 with no LF gives b = 5 for a length of 3, so
    // nextPosition is 4 before this clamp.
    if (step.nextPosition > length)
        step.nextPosition = length; // a line end at the very end points past it
    // From the end, selLength stays 0 and text stays empty.
    if (position < length) {
        const int available = length - position;
        step.selLength = count < available ? count : available;
        step.text.assign(text.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(step.selLength)));
    }
    return step;
}

int leadingSkip(std::string_view text, int position)
{
    if (position != 0)
        return position;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c != ' ' && c != '-' && c != '\n')
            return static_cast<int>(k);
    }
    return 0;
}

int positionAfterSelection(std::string_view text, int selectionStart)
{
    const int length = static_cast<int>(text.size());
    if (selectionStart < 0)
        selectionStart = 0;
    int b = 0;
    bool found = false;
    int i = selectionStart + 1;
    for (; i <= length && !found; ++i) {
        const char c = at(text, i);
        if (c == ' ' || c == '-' || c == kLineBreak || c == '\n') {
            // Unlike in syllableStep, a line feed also ends a syllable here and is stepped over by
            // one; hyphens are not counted, since no selection is built.
            b = c == kLineBreak ? i + 2 : c == '\n' ? i + 1 : i;
            found = skipGap(text, b);
        }
    }
    // Past the end the loop never runs, so i - 1 is selectionStart, and the clamp brings it back
    // to the length.
    const int next = i < b ? b - 1 : i - 1;
    return next > length ? length : next;
}

bool hasEmptyLine(std::string_view text)
{
    // Example: 0xB6, LF, 0xB6 is a line with nothing before its mark.
    for (std::size_t k = 0; k + 2 < text.size(); ++k)
        if (text[k] == kLineBreak && text[k + 2] == kLineBreak)
            return true;
    return false;
}

int countSyllablesLeft(std::string_view text, int position)
{
    const int length = static_cast<int>(text.size());
    int count = 0;
    while (position < length) {
        const SyllableStep step = syllableStep(text, position);
        if (writesAnyRow(step))
            ++count;
        position = step.nextPosition; // always past the old position
    }
    return count;
}

int syllableIndexAt(std::string_view text, int position)
{
    // This local at hides the 1-based helper of the same name, as it does in positionOfSyllable.
    int at = leadingSkip(text, 0);
    int index = 0;
    while (at < position && at < static_cast<int>(text.size())) {
        const SyllableStep step = syllableStep(text, at);
        if (step.nextPosition > position)
            break; // the position lies inside this syllable
        // A step that is only a line break moves on without raising the index, matching how
        // positionOfSyllable counts.
        if (writesSyllableRow(step))
            ++index;
        at = step.nextPosition;
    }
    return index;
}

int positionOfSyllable(std::string_view text, int index)
{
    int at = leadingSkip(text, 0);
    const int length = static_cast<int>(text.size());
    while (at < length) {
        const SyllableStep step = syllableStep(text, at);
        if (writesSyllableRow(step)) {
            if (index == 0)
                return at;
            --index;
        }
        at = step.nextPosition;
    }
    return length;
}

int introEnd(std::string_view text, int introLength)
{
    if (introLength <= 0)
        return 0;
    const std::size_t end = std::min(text.size(), static_cast<std::size_t>(introLength));
    int position = static_cast<int>(end);
    // Example: with "la", 0xB6, LF, "da" and introLength 3, the result is 4, the start of "da".
    if (end > 0 && text[end - 1] == kLineBreak)
        ++position; // its line feed belongs to the intro too
    return position;
}

int countSyllableSteps(std::string_view text, int position)
{
    const int length = static_cast<int>(text.size());
    int count = 0;
    while (position < length) {
        const SyllableStep step = syllableStep(text, position);
        // A step that starts on a hyphen counts nothing before it reaches the gap, so its text is
        // empty and the count stops there.
        if (step.text.empty())
            break;
        ++count;
        position = step.nextPosition; // always past the old position
    }
    return count;
}

std::string syllableRowText(const SyllableStep& step)
{
    // The empty check keeps size() - 1 from being taken on zero.
    if (step.lineBreak)
        return step.text.empty() ? std::string() : step.text.substr(0, step.text.size() - 1);
    if (step.hyphen)
        return step.text + kNoSpace;
    return step.text;
}

bool writesAnyRow(const SyllableStep& step) { return !withoutTrailingBlanks(step.text).empty(); }

bool writesSyllableRow(const SyllableStep& step)
{
    return writesAnyRow(step) && !(step.lineBreak && step.text == kLineBreakText);
}

bool AssignmentTextState::enterTab(std::string_view lyricText)
{
    // An unchanged text keeps both the current assignment text and the next position.
    if (m_handed && *m_handed == lyricText)
        return false;
    m_text = buildAssignmentText(lyricText);
    m_nextPosition = 0;
    m_handed = std::string(lyricText);
    return true;
}

} // namespace versilla::lyrics
