#pragma once
// A model that a test makes by hand, without the parser: the run's context
// that takes its messages, the model's memory and side tables, and its
// program scope. Objects of the model are made with `new (Model()) C...`.
#include <string>
#include <vector>

#include "basic/CompilerContext.h"
#include "model/ModelContext.h"
#include "model/ScopeObjects.h"

class TestModel {
public:
    TestModel() : model_(context_), program_(new (model_) CProgramObject()) {}
    // The objects go before the memory that holds them.
    ~TestModel() { delete program_; }
    TestModel(const TestModel&) = delete;
    TestModel& operator=(const TestModel&) = delete;

    CompilerContext& Context() { return context_; }
    ModelContext& Model() { return model_; }
    CProgramObject& Program() { return *program_; }

    // The texts of the messages raised so far, in order.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const CompilerMessage& message : context_.GetMessages())
            texts.push_back(message.GetText());
        return texts;
    }

private:
    CompilerContext context_;
    ModelContext model_;
    CProgramObject* program_;
};
