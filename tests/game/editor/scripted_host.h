#pragma once
// An editor host for tests: answers prompts and choosers from a list given
// up front, answers questions with a fixed yes or no, and keeps every title
// asked and the last status text. Installed for its lifetime.
#include <cstring>
#include <string>
#include <vector>

#include "game/editor/editor_host.h"

class ScriptedHost : public EditorHost {
public:
    explicit ScriptedHost(std::vector<std::string> replies = {}, bool yes = true)
        : answers(std::move(replies)), answer_yes(yes) {
        previous = set_editor_host(this);
    }
    ~ScriptedHost() override { set_editor_host(previous); }
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    bool prompt(const char* title, const char* default_text, char* out, i32 size) override {
        asked.push_back(std::string(title) + "=" + default_text);
        if (next >= answers.size()) return false;
        std::snprintf(out, size_t(size), "%s", answers[next++].c_str());
        return true;
    }
    i32 choose(const char* title, const char* const* names, i32 count) override {
        asked.push_back(title);
        listed.assign(names, names + count);
        if (next >= answers.size()) return -1;
        const std::string& a = answers[next++];
        for (i32 i = 0; i < count; ++i)
            if (a == names[i]) return i;
        return -1;
    }
    bool confirm(const char* question) override {
        asked.push_back(question);
        return answer_yes;
    }

    std::vector<std::string> answers;
    size_t next = 0;
    bool answer_yes;
    std::vector<std::string> asked;
    std::vector<std::string> listed;

private:
    EditorHost* previous = nullptr;
};
