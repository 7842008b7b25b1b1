// The plain system message box, its capture and its queued answers.
#include "platform/ui/system_message_box.h"

#include "platform/ui/automation.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace plat {
namespace {
std::mutex g_mutex;
std::vector<ShownMessageBox> g_shown;
std::deque<int> g_answers;
bool g_echo = true;
}  // namespace

int SystemMessageBox(const std::string& text, const std::string& caption) {
    RecordMessageBox(0, caption, text);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_echo) std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    g_shown.push_back({caption, text});
    if (g_answers.empty()) return IDOK;
    int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

std::vector<ShownMessageBox> TakeShownMessageBoxes() {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<ShownMessageBox> out;
    out.swap(g_shown);
    return out;
}

void QueueMessageBoxAnswer(int answer) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_answers.push_back(answer);
}

void SetMessageBoxEcho(bool echo) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_echo = echo;
}

}  // namespace plat
