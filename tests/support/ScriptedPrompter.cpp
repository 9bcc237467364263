/*
 * Answers prompts in order from a queue filled by expect and records each prompt asked. A wrong
 * message, an extra prompt or a leftover expectation fails the running test.
 */
#include "ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace versilla::testsupport {

ScriptedPrompter::~ScriptedPrompter() { verify(); }

ScriptedPrompter& ScriptedPrompter::expect(MessageId message, Answer answer) {
    m_expected.push_back({message, answer});
    return *this;
}

// An unexpected prompt is answered with Cancel, while a wrong message still uses up and returns
// the next queued answer.
Answer ScriptedPrompter::ask(const Prompt& prompt) {
    m_asked.push_back(prompt);
    if (m_expected.empty()) {
        ADD_FAILURE() << "unexpected prompt " << prompt.message.group << "/" << prompt.message.number;
        return Answer::Cancel;
    }
    Expected next = m_expected.front();
    m_expected.pop_front();
    EXPECT_EQ(next.message, prompt.message)
        << "expected prompt " << next.message.group << "/" << next.message.number << ", got "
        << prompt.message.group << "/" << prompt.message.number;
    return next.answer;
}

void ScriptedPrompter::verify() {
    for (const Expected& e : m_expected)
        ADD_FAILURE() << "prompt " << e.message.group << "/" << e.message.number << " was never asked";
    m_expected.clear();
}

} // namespace versilla::testsupport
