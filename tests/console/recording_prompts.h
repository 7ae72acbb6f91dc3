#pragma once
// Console prompts that show nothing: each question is recorded with its callback, for the
// test to answer when it likes.

#include "console_prompts.h"

#include <memory>
#include <string>
#include <vector>

class RecordingPrompts final : public ConsolePrompts {
public:
    struct Log {
        std::vector<std::function<void(bool)>> stopQuestions;
        std::vector<std::function<void(const std::string&)>> fileQuestions;
        std::vector<std::string> failures;
        int withdrawnQuestions = 0;
    };

    explicit RecordingPrompts(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    void AskToStopRunningUpdate(std::function<void(bool stop)> answer) override
    {
        m_log->stopQuestions.push_back(std::move(answer));
    }
    void WithdrawStopQuestion() override { ++m_log->withdrawnQuestions; }
    void ChooseOutputFile(std::function<void(const std::string& path)> chosen) override
    {
        m_log->fileQuestions.push_back(std::move(chosen));
    }
    void ReportSaveFailure(const std::string& text) override { m_log->failures.push_back(text); }

private:
    std::shared_ptr<Log> m_log;
};
