/*
 * Answers type questions from a map and puts the rest to the platform. Name asks on the caller's
 * thread, NameAhead queues the question for Serve on the worker, and both end in Ask. Ask takes
 * `asking` before `lock`; code that needs both must keep that order or risk deadlock.
 */
#include "engine/type_namer.h"

TypeNamer::~TypeNamer() {
    {
        std::lock_guard<std::mutex> hold(lock);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        stopping = true;
    }
    questionCame.notify_one();
    if (thread.joinable()) thread.join();
}

TypeNamer::Answer TypeNamer::Name(const std::string& key, const std::string& fullPath, size_t nameAt) {
    {
        std::lock_guard<std::mutex> hold(lock);
        auto known = answers.find(key);
        if (known != answers.end()) return known->second;
    }
    return Ask(Question{key, fullPath, nameAt});
}

void TypeNamer::NameAhead(const std::string& key, const std::string& fullPath, size_t nameAt) {
    if (!platform.TypeQuestionsFromAnyThread()) return;
    {
        std::lock_guard<std::mutex> hold(lock);
        // Only answered keys are dropped here. A key queued twice costs a second lookup in Ask,
        // not a second platform call.
        if (stopping || answers.count(key) != 0) return;
        questions.push_back(Question{key, fullPath, nameAt});
        if (!thread.joinable()) thread = std::thread([this] { Serve(); });
    }
    questionCame.notify_one();
}

void TypeNamer::GetIcons(const char* fullPath, IconHandle* large, IconHandle* small) {
    std::lock_guard<std::mutex> hold(asking);
    platform.GetIcons(fullPath, large, small);
}

TypeNamer::Answer TypeNamer::Ask(const Question& question) {
    std::lock_guard<std::mutex> holdPlatform(asking);
    {
        // Perhaps answered while this thread waited to ask.
        std::lock_guard<std::mutex> hold(lock);
        auto known = answers.find(question.key);
        if (known != answers.end()) return known->second;
    }
    Answer answer;
    const char* fullPath = question.fullPath.c_str();
    answer.named = platform.GetTypeName(fullPath, fullPath + question.nameAt, answer.typeName, &answer.iconKey);
    answer.typeName[sizeof answer.typeName - 1] = '\0';
    // Taken only after the platform has replied, so known answers can be read during a slow
    // question.
    std::lock_guard<std::mutex> hold(lock);
    answers.emplace(question.key, answer);
    return answer;
}

void TypeNamer::Serve() {
    for (;;) {
        Question question;
        {
            std::unique_lock<std::mutex> hold(lock);
            questionCame.wait(hold, [this] { return stopping || !questions.empty(); });
            // Tested before the queue, so questions still waiting at the end are abandoned.
            if (stopping) return;
            question = std::move(questions.front());
            questions.pop_front();
        }
        Ask(question);
    }
}
