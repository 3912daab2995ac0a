#pragma once
// Consecutive planned operators fused into one kernel: a "__global__"
// function of the file in which every thread computes one point of the
// kernel's indexes, and its launch in the host function with the copies of
// the data it uses.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "basic/CompactTables.h"
#include "codegen/Command.h"
#include "codegen/GeneratorTypes.h"
#include "outprog/CUDACommon.h"
#include "outprog/OutPrgScope.h"

class CIndexObject;
class CUDAIteration;
class CVariableObject;
class CVelixObject;

// One thread index of a kernel: the range of points that the kernel's
// operators cover along it.
struct CUDAKernelIndex {
    CIndexObject* index = nullptr;
    int64_t lower = 0;
    int64_t upper = 0;
    // The upper bound is known only at run time: `upper` is then the largest
    // one a grid covers, and the launch counts the points.
    bool runTime = false;
    int64_t Points() const { return upper - lower + 1; }
};

// Where the threads of a kernel run: the x index along the threads of a
// block, the other indexes along the grid.
struct CUDAThreadMapping {
    // Position of the x index among the kernel's indexes.
    int xPosition = -1;
    int64_t blockSize = 1;
    // Blocks along x, 0 when one block holds every point of the x index.
    int64_t blocks = 0;
    // The grid letter ('x', 'y', 'z') of each index, the x index's own too.
    std::vector<char> gridLetters;
    // The grid extents in grid order.
    std::vector<int64_t> grid;
    // The index whose grid extent passes the device's limit, or -1.
    int failedPosition = -1;
};

// The mapping of indexes with those point counts onto blocks of at most
// `threads` threads (a power of two); false when no index fits along x or an
// extent passes what the device allows. An index sized at run time, when
// given, runs along x.
bool MapThreads(const std::vector<int64_t>& points, int64_t threads, CUDAThreadMapping& mapping, int runTimeX = -1);
// The smallest power of two not below n; 0 for 0.
int64_t RoundUpToPowerOfTwo(int64_t n);

class OutPrgFunction;
// What a launch passes for a variable that alternates with its shadow: an
// array's device pointer, a scalar's device address.
std::string DeviceAddress(OutPrgFunction& function, CUDAFunctionSteps& steps, const CVariableObject* variable);

class CFormulaReductionFunction;

// The walks of one operator's formulas, each made once for all the kernels
// of its reductions: each kernel generates the operator anew and the
// simulations of the valid copies ask each kernel what it reads and writes,
// and a formula of many reductions would else be walked once a kernel.
struct CUDAOperatorWalks {
    std::optional<OutPrgOperator::SourceWalks> source;
    // What the operator reads and writes (OperatorAccesses), each variable
    // once.
    struct Accesses {
        std::vector<const CVariableObject*> reads;
        std::vector<const CVariableObject*> writes;
    };
    std::optional<Accesses> accesses;
};

// One kernel of a reduction computed on the device: the threads of a block
// combine their values in shared memory, and thread 0 of each block goes
// on with the block's result. Past one block the reduction takes several
// kernels: each leaves one partial result per block in a device array that
// the next reduces again, and the last one holds the value.
struct CUDAReductionStage {
    // 1-based; 0 for a kernel that is no reduction stage.
    int stage = 0;
    int stages = 0;
    CFormulaReductionFunction* node = nullptr;
    // The index the threads run along, and the points this stage reduces.
    CIndexObject* index = nullptr;
    int64_t points = 0;
    // The index is sized at run time: the stages are those of the largest
    // range a grid covers, `points` the most that each one reduces, and the
    // launch of each counts its points from the blocks of the one before.
    bool runTime = false;
    std::shared_ptr<std::vector<std::string>> blockCounts;
    // The names of the partial results, one array per stage but the last,
    // shared by the kernels of the reduction and named by the first that
    // needs each.
    std::shared_ptr<std::vector<std::string>> partials;
    // A formula of several reductions computes each in kernels of its own;
    // the last kernel of the last one computes the formula, reading the
    // others' values from device variables, which the last kernel of each
    // names. Shared by the kernels of the operator.
    bool final = true;
    bool firstOfOperator = true;
    std::shared_ptr<std::map<const CFormulaReductionFunction*, std::string>> values;
    // What the kernels of the operator's reductions work out once for all
    // of them. Shared by the kernels of the operator.
    std::shared_ptr<CUDAOperatorWalks> walks;

    bool IsLast() const { return stage == stages; }
    // Whether the kernel writes the operator's own target (or exit flag).
    bool WritesTarget() const { return stage == 0 || (IsLast() && final); }
};

class CUDAKernel : public OutPrgExecScope, public OutPrgExecItem {
public:
    // The number names the kernel; the file's generation context hands it out.
    explicit CUDAKernel(int number);

    OutPrgObject* AsObject() override { return this; }
    bool Generate() override;
    // Kernels hold operators only.
    std::unique_ptr<OutPrgIteration> NewIteration(CIteration* source) override;
    std::unique_ptr<OutPrgSeqExec> NewSeqExec(CExecScopeObject* source) override;

    // Adds the planned operator; the indexes are those the kernel has with it.
    void AddPlanItem(CVelixObject* object, const std::vector<CUDAKernelIndex>& indexes);
    // A stage of a reduction on the device, holding the planned operator alone.
    void SetReductionStage(CVelixObject* object, const CUDAReductionStage& stage);
    const CUDAReductionStage& GetReductionStage() const { return reduction_; }
    // The partial results the stage reads (from the second) and writes (all
    // but the last); empty when there are none.
    std::string PartialInput() const;
    std::string PartialOutput();
    // The device variable that the last kernel of a reduction of several
    // leaves its value in; empty for the others.
    std::string ReductionValue();
    // The values of reductions that earlier kernels computed for the
    // kernel's operators; false when the node has none.
    using ReductionValues = std::map<const CFormulaReductionFunction*, std::string>;
    void AddComputedValues(const std::shared_ptr<ReductionValues>& values) { computedValues_.push_back(values); }
    bool ComputedValue(const CFormulaReductionFunction* node, std::string& text) const;
    // What an operator of the kernel reads and writes (OperatorAccesses),
    // appended; the kernels of an operator's reductions ask the operator
    // once, and answer each variable once.
    void OperatorAccessesOf(const OutPrgObject& op, std::vector<const CVariableObject*>& reads,
                            std::vector<const CVariableObject*>& writes) const;
    // The block-size constant; the shared array of the type, declared on first use.
    const std::string& GetBlockName() const { return blockName_; }
    std::string SharedArray(TypeCode type);

    int GetNumber() const { return number_; }
    const std::vector<CUDAKernelIndex>& GetIndexes() const { return indexes_; }
    const CUDAThreadMapping& GetMapping() const { return mapping_; }
    // The variables the kernel's operators calculate.
    const std::set<const CVariableObject*>& GetWritten() const { return written_; }
    // The kernel index of the same name, or null.
    const CUDAKernelIndex* FindIndex(const CIndexObject* index) const;
    // The local that holds the thread's offset along the kernel index.
    std::string ThreadLocal(const CUDAKernelIndex& index);
    // The points of the x index as the kernel's text reads them: a number,
    // or the parameter that the launch passes when they are counted at run
    // time.
    const std::string& PointsText() const { return pointsText_; }

    // While the body is generated: the device name of a variable, recorded
    // as used; and INTEGER locals declared once in the kernel.
    const std::string& UseVariable(CUDAFunctionSteps& steps, const CVariableObject* variable);
    bool DeclareIntegerOnce(const std::string& name);
    // Where the host releases of the kernel's operators go: after the copies
    // back from the device.
    CommandPosition GetReleaseMark() const { return releaseMark_; }

private:
    std::string FileLevelReductionName(const char* suffix);
    // The iteration whose loop holds the kernel, through blocks; or null.
    CUDAIteration* LoopIteration() const;
    // Chooses the mapping; reports and answers false when none exists.
    bool ChooseMapping();
    // Whether the kernel's text writes the variable.
    bool Writes(const CVariableObject* variable) const;
    // The launch's grid texts.
    std::vector<std::string> GridTexts(const std::string& blocksName) const;
    // The host text that counts the points of an x index sized at run time.
    std::string HostPointsText(const CUDAKernelIndex& x);
    // Before the launch: more blocks than the grid (and the partial results
    // of a reduction) holds end the program.
    void CheckGridAtRunTime(const std::string& kernelName, const std::string& blocksName);

    int number_;
    std::vector<CUDAKernelIndex> indexes_;
    CUDAThreadMapping mapping_;
    std::set<const CVariableObject*> written_;
    // The shadows of the written iteration variables.
    std::set<const CVariableObject*> writtenShadows_;
    // Variables the body uses, in order of first use, with their records
    // and device symbols taken from the unit's table once: a kernel names
    // its few variables many times.
    struct UsedVariable {
        const CVariableObject* variable = nullptr;
        CUDAFunctionSteps::VariableData* record = nullptr;
        const std::string* symbol = nullptr;
    };
    std::vector<UsedVariable> used_;
    // Each used variable's place in used_, plus one: flat arrays, not a node
    // a variable.
    PointerMap<uint32_t> usedAt_;
    std::set<std::string> declared_;
    bool generated_ = false;
    CommandPosition releaseMark_{};
    CUDAReductionStage reduction_;
    std::string blockName_;
    std::string pointsText_;
    std::map<TypeCode, std::string> sharedArrays_;
    // The parameter names of the arrays that alternate with their shadows.
    std::map<const CVariableObject*, std::string> parity_;
    std::vector<std::shared_ptr<ReductionValues>> computedValues_;
};
