#pragma once
// The eight OpenMP emitters of a generator class, through the directive
// writers of its language's OpenMP mix-in, which the class derives from.
// clang-format off
#define VELIX_OPENMP_EMITTERS                                                                                       \
    void EmitOpenMP_Parallel(const TextList& privateNames) override { WriteParallel(*this, privateNames); }         \
    void EmitOpenMP_EndParallel() override { WriteEndParallel(*this); }                                             \
    void EmitOpenMP_Do(const TextList& privateNames, const OpenMPReductions& reductions, bool staticSchedule,       \
                       bool wait) override {                                                                        \
        WriteDo(*this, privateNames, reductions, staticSchedule, wait);                                             \
    }                                                                                                               \
    void EmitOpenMP_EndDo() override { WriteEndDo(*this); }                                                         \
    void EmitOpenMP_Single(const TextList& privateNames, bool wait) override {                                      \
        WriteSingle(*this, privateNames, wait);                                                                     \
    }                                                                                                               \
    void EmitOpenMP_EndSingle() override { WriteEndSingle(*this); }                                                 \
    void EmitOpenMP_Critical() override { WriteCritical(*this); }                                                   \
    void EmitOpenMP_EndCritical() override { WriteEndCritical(*this); }
// clang-format on
