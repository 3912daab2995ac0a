// The roots: kind names, children, positions and identifier entries.
#include <memory>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "TestModel.h"
#include "basic/MessageTable.h"
#include "basic/SourceFile.h"
#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/ModelArena.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "model/VelixConst.h"

namespace {

TEST(ObjectKindTest, NamesFollowTheKindTable) {
    const std::pair<int, const char*> kNamed[] = {
        {kKindProgram, "PROGRAM"},
        {kKindMainPart, "MAIN PART"},
        {kKindDomainRef, "DOMAIN"},
        {kKindIndexSequence, "INDEX SEQUENCE"},
        {kKindVariableRef, "VARIABLE"},
        {kKindAttributeFormat, "ATTRIBUTE_FORMAT"},
        {kKindAttributeORDER, "ATTRIBUTE ORDER"},
        {kKindStringConstant, "STRING CONSTANT"},
        {kKindExitCondition, "ITERATION EXIT CONDITION"},
        {kKindInitial, "INITIAL"},
        {kKindFormulaOperator, "FORMULA"},
        {kKindArithmeticFunction, "ARITHMETIC FUNCTION"},
    };
    for (const auto& [kind, name] : kNamed)
        EXPECT_STREQ(GetObjectKindName(kind), name) << kind;
    for (int kind : {int{kKindSequentialBlock}, int{kKindParallelBlock}, int{kKindLRFunction}, -1, 47, 1000})
        EXPECT_EQ(GetObjectKindName(kind), nullptr) << kind;
    for (int kind = kKindProgram; kind <= kKindLRFunction; ++kind) {
        const bool unnamed = kind == kKindSequentialBlock || kind == kKindParallelBlock || kind == kKindLRFunction;
        EXPECT_EQ(GetObjectKindName(kind) == nullptr, unnamed) << kind;
    }
}

// Each class answers for its own kinds and its subclasses' kinds, and for no
// others; null is no object of any class.
TEST(ObjectKindTest, ChecksAndCastsFollowTheClassOfTheKind) {
    TestModel model;
    CProgramObject& program = model.Program();
    CPartObject* part = program.NewPart(kKindPart);
    CIteration* iteration = part->NewIteration();
    CVariableRef* counted = iteration->NewIterationVar("x");
    CVelixObject* object = part;
    EXPECT_TRUE(Isa<CScopeObject>(object));
    EXPECT_TRUE(Isa<CExecScopeObject>(object));
    EXPECT_TRUE(Isa<CPartObject>(object));
    EXPECT_FALSE(Isa<CFunctionObject>(object));
    EXPECT_FALSE(Isa<CExecScopeObject>(static_cast<CVelixObject*>(&program)));
    EXPECT_TRUE(Isa<CScopeObject>(static_cast<CVelixObject*>(&program)));
    EXPECT_EQ(DynCast<CPartObject>(object), part);
    EXPECT_EQ(DynCast<CFunctionObject>(object), nullptr);
    EXPECT_EQ(DynCast<CPartObject>(static_cast<CVelixObject*>(nullptr)), nullptr);
    EXPECT_FALSE(Isa<CVelixObject>(static_cast<CVelixObject*>(nullptr)));
    // An iteration variable is a variable reference too.
    const CVelixObject* constant = counted;
    const CVariableRef* reference = DynCast<CVariableRef>(constant);
    EXPECT_EQ(reference, counted);
    EXPECT_EQ(Cast<CIterationVar>(constant), counted);
    EXPECT_TRUE(Isa<CVelixNamedObject>(constant));
    EXPECT_FALSE(Isa<CVelixNamedObject>(static_cast<CVelixObject*>(program.GetIntegerConst(1))));
}

TEST(ObjectKindTest, ValueTypesAndTypeCodesMapBothWays) {
    for (ValueType type : {kTypeReal, kTypeInteger, kTypeDouble, kTypeLogical, kTypeNone})
        EXPECT_EQ(ValueTypeOf(TypeCodeOf(type)), type) << type;
    EXPECT_EQ(TypeCodeOf(kTypeDouble), kTypeCodeDouble);
    EXPECT_EQ(TypeCodeOf(kTypeNone), kTypeCodeNone);
    for (TypeCode own : {kTypeCodeCharacter, kTypeCodeVoid, kTypeCodeFile, kTypeCodeMPIComm})
        EXPECT_EQ(ValueTypeOf(own), kTypeNone) << own;
}

TEST(VelixObjectTest, ChildrenAreWalkedDeletedAndOwned) {
    TestModel model;
    CProgramObject& program = model.Program();
    CVelixObject* a = program.NewConstant("a");
    CVelixObject* b = program.NewIndex("b");
    CVelixObject* c = program.NewConstant("c");
    CVelixObject::ChildIterator it;
    EXPECT_EQ(program.FirstChild(it), a);
    EXPECT_EQ(program.NextChild(it), b);
    EXPECT_EQ(program.NextChild(it), c);
    EXPECT_EQ(program.NextChild(it), nullptr);
    EXPECT_EQ(program.FirstChildOfKind(it, kKindConstant), a);
    EXPECT_EQ(program.NextChildOfKind(it, kKindConstant), c);
    EXPECT_EQ(program.NextChildOfKind(it, kKindConstant), nullptr);

    const std::unique_ptr<CConstant> stranger(new (model.Model()) CConstant(&program));
    EXPECT_FALSE(program.DeleteChild(stranger.get()));  // not a child: stays alive
    EXPECT_EQ(program.GetChildren().size(), 3u);
    EXPECT_TRUE(program.DeleteChild(b));
    EXPECT_EQ(program.GetChildren().size(), 2u);
    EXPECT_EQ(program.FirstChildOfKind(it, kKindIndex), nullptr);
}

// Children are linked through the objects: removing the first, a middle and
// the last child keeps the order, and a removed child can be given to
// another owner.
TEST(VelixObjectTest, ChildrenStayInOrderThroughRemovals) {
    TestModel model;
    CProgramObject& program = model.Program();
    CVelixObject* kids[5];
    for (int k = 0; k < 5; ++k)
        kids[k] = program.NewConstant("c" + std::to_string(k));
    auto order = [](const CVelixObject& owner) {
        const ChildList& children = owner.GetChildren();
        std::vector<CVelixObject*> forward(children.begin(), children.end());
        EXPECT_EQ(forward.size(), children.size());
        EXPECT_EQ(forward.empty() ? nullptr : forward.back(), children.back());
        return forward;
    };
    EXPECT_TRUE(program.RemoveChild(kids[0]));
    EXPECT_TRUE(program.RemoveChild(kids[2]));
    EXPECT_TRUE(program.RemoveChild(kids[4]));
    EXPECT_FALSE(program.RemoveChild(kids[4]));
    EXPECT_EQ(order(program), (std::vector<CVelixObject*>{kids[1], kids[3]}));
    EXPECT_EQ(program.GetChildren().front(), kids[1]);
    EXPECT_EQ(program.GetChildren().back(), kids[3]);
    CPartObject* part = program.NewPart(kKindPart);
    part->AddChild(kids[2]);
    part->AddChild(kids[0]);
    EXPECT_EQ(order(*part), (std::vector<CVelixObject*>{kids[2], kids[0]}));
    EXPECT_EQ(order(program), (std::vector<CVelixObject*>{kids[1], kids[3], part}));
    delete kids[4];
}

// Model objects live in an arena that is empty again once the last of them
// is deleted, whichever way they went.
TEST(VelixObjectTest, TheArenaIsEmptyOnceTheModelIsGone) {
    CompilerContext context;
    ModelContext model(context);
    {
        std::unique_ptr<CProgramObject> program(new (model) CProgramObject());
        CPartObject* part = program->NewPart(kKindMainPart);
        part->NewConstant("a");
        EXPECT_TRUE(program->DeleteChild(part));
        program->NewIndex("i");
        EXPECT_GT(model.Arena().LiveObjects(), 0u);
    }
    EXPECT_EQ(model.Arena().LiveObjects(), 0u);
}

// A name of megabytes, or the domains of a FOR clause of a million names,
// do not fit in an arena block: such an object gets a block of its own and
// is named, found and given back like any other.
TEST(VelixObjectTest, AnObjectLargerThanAnArenaBlockGetsABlockOfItsOwn) {
    CompilerContext context;
    ModelContext model(context);
    {
        std::unique_ptr<CProgramObject> program(new (model) CProgramObject());
        CPartObject* part = program->NewPart(kKindMainPart);
        const std::string name(3 * model_arena::kBlockSize / 2, 'P');
        part->SetName(name);
        CVariableObject* next = part->NewVariable(nullptr);
        next->SetName("after");
        EXPECT_EQ(part->GetName(), name);
        EXPECT_STREQ(next->GetName(), "after");
        EXPECT_TRUE(model.Arena().Contains(part));

        const size_t size = 5 * model_arena::kBlockSize;
        auto* words = static_cast<unsigned char*>(model.Arena().Allocate(size));
        words[0] = 1;
        words[size - 1] = 2;
        EXPECT_EQ(model_arena::Resolve(model_arena::HandleOf(words)), words);
        EXPECT_TRUE(model.Arena().Contains(words));
        EXPECT_EQ(&ModelOf(words), &model);
        model_arena::Release(words, size);
    }
    EXPECT_EQ(model.Arena().LiveObjects(), 0u);
    // The arena serves again once the large blocks have gone back.
    std::unique_ptr<CProgramObject> program(new (model) CProgramObject());
    program->NewPart(kKindMainPart)->SetName("again");
    EXPECT_GT(model.Arena().LiveObjects(), 0u);
}

// Two models alive at once share nothing: each object finds its own model,
// its messages go to its own run, and a place kept beside one object is
// not seen by the other model.
TEST(VelixObjectTest, TwoModelsKeepTheirObjectsTablesAndMessagesApart) {
    TestModel first, second;
    SourceFile file("apart.hop");
    CConstant* a = first.Program().NewConstant("a");
    CConstant* b = second.Program().NewConstant("b");
    EXPECT_EQ(&a->Model(), &first.Model());
    EXPECT_EQ(&b->Model(), &second.Model());
    EXPECT_FALSE(second.Model().Arena().Contains(a));
    a->SetStart(&file, 3, 5000, {});  // too far right for the packed word
    a->SetEnd(3, 5004);
    b->SetStart(&file, 1, 2, {});
    b->SetEnd(1, 3);
    EXPECT_EQ(first.Model().PositionsAside().size(), 1u);
    EXPECT_TRUE(second.Model().PositionsAside().empty());
    a->ReportError(kMsgIdentifierExpected);
    EXPECT_EQ(first.Context().GetMessages().size(), 1u);
    EXPECT_TRUE(second.Context().GetMessages().empty());
    b->ReportWarning(kMsgIdentifierExpected);
    ASSERT_EQ(second.Context().GetMessages().size(), 1u);
    EXPECT_EQ(second.Context().GetMessages().front().First().line, 1);
    EXPECT_EQ(first.Context().GetMessages().front().First().column, 5000);
}

class PositionTest : public ::testing::Test {
protected:
    PositionTest() : file_("dir/prog.hop") { file_.SetLines({"\tA = 1.", "line two", "x", "y", "z", "w"}); }
    // A variable of the test's model, placed nowhere yet.
    std::unique_ptr<CVariableObject> NewVariable() {
        return std::unique_ptr<CVariableObject>(new (model_.Model()) CVariableObject(nullptr, nullptr));
    }
    SourceFile file_;
    TestModel model_;
};

TEST_F(PositionTest, TextShowsLinesAndVisualColumn) {
    const auto variable = NewVariable();
    variable->SetStart(&file_, 0, 1, {});
    variable->SetEnd(0, 7);
    EXPECT_EQ(variable->GetPositionText(), "file: dir/prog.hop line: 1 col: 9");  // after a TAB
    variable->SetStart(&file_, 2, 0, {});
    variable->SetEnd(4, 1);
    EXPECT_EQ(variable->GetPositionText(), "file: dir/prog.hop line: 3 - 5 col: 1");
}

TEST_F(PositionTest, CopyPositionTakesEverything) {
    IncludeChain chain;
    chain.push(&file_, 3);
    const auto from = NewVariable();
    from->SetStart(&file_, 1, 2, chain);
    from->SetEnd(3, 4);
    const auto to = NewVariable();
    to->CopyPosition(*from);
    EXPECT_EQ(to->GetSourceFile(), &file_);
    EXPECT_EQ(to->GetLine(), 1);
    EXPECT_EQ(to->GetColumn(), 2);
    EXPECT_EQ(to->GetEndLine(), 3);
    EXPECT_EQ(to->GetEndColumn(), 4);
    ASSERT_EQ(to->GetIncludeChain().size(), 1u);
    EXPECT_EQ(to->GetIncludeChain().lines[0], 3);
}

// Positions are packed into a word; long lines, places far to the right
// and objects that span many lines must come back unchanged all the same,
// also after the start moves, in a copy, and once the object is gone.
TEST_F(PositionTest, EveryPositionComesBackWhetherPackedOrNot) {
    struct Case {
        int line, column, endLine, endColumn;
    };
    const Case kCases[] = {
        {0, 0, 0, 0},     {5, 2047, 5, 2047},       {5, 2048, 5, 3},     {5, 3, 5, 70000},
        {7, 1, 1030, 2},  {7, 1, 7 + 1023, 2},      {7, 1, 7 + 1024, 2}, {9, 4, 8, 1},
        {-1, -1, -1, -1}, {300000, 12, 300000, 40}, {0, 0, 2000000, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.line << ":" << c.column << " - " << c.endLine << ":" << c.endColumn);
        const auto owned = NewVariable();
        CVariableObject& from = *owned;
        from.SetEnd(c.endLine, c.endColumn);
        from.SetStart(&file_, c.line, c.column, {});
        auto check = [&c](const CVelixObject& object) {
            EXPECT_EQ(object.GetLine(), c.line);
            EXPECT_EQ(object.GetColumn(), c.column);
            EXPECT_EQ(object.GetEndLine(), c.endLine);
            EXPECT_EQ(object.GetEndColumn(), c.endColumn);
        };
        check(from);
        auto copy = NewVariable();
        copy->CopyPosition(from);
        check(*copy);
        copy.reset();
        check(from);
        // A place that fits again after one that did not.
        from.SetStart(&file_, 1, 1, {});
        from.SetEnd(1, 2);
        EXPECT_EQ(from.GetColumn(), 1);
        EXPECT_EQ(from.GetEndLine(), 1);
        EXPECT_EQ(from.GetEndColumn(), 2);
    }
}

TEST(IdentifierTest, MapWalksInByteOrderAndKeepsFirstObject) {
    TestModel model;
    CProgramObject& program = model.Program();
    CVelixNamedObject* first = program.NewConstant("b");
    CVelixNamedObject* second = program.NewConstant("b");
    program.NewConstant("a");
    program.NewConstant("B");
    EXPECT_EQ(first->GetIdentifierRef().GetEntry(), second->GetIdentifierRef().GetEntry());
    EXPECT_EQ(program.GetIdentifierMap().Find("b")->firstObject, first);
    EXPECT_TRUE(first->IsSameName(*second));
    EXPECT_EQ(program.GetIdentifierMap().Find("A"), nullptr);  // case-sensitive

    std::vector<std::string> names;
    IdentifierMap& map = program.GetIdentifierMap();
    for (IdentifierEntry* entry = map.First(); entry; entry = map.Next())
        names.push_back(std::string(entry->Name()));
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b"}));
}

// The index grows as names arrive: every name is found again, once, by its
// own entry, and a name never entered is not found.
TEST(IdentifierTest, EveryNameIsFoundAfterTheIndexGrows) {
    TestModel model;
    IdentifierMap& map = model.Program().GetIdentifierMap();
    std::vector<IdentifierEntry*> entries;
    for (int k = 0; k < 1000; ++k)
        entries.push_back(map.FindOrCreate("n" + std::to_string(k)));
    EXPECT_EQ(map.Size(), 1000u);
    for (int k = 0; k < 1000; ++k) {
        EXPECT_EQ(map.Find("n" + std::to_string(k)), entries[static_cast<size_t>(k)]);
        EXPECT_EQ(map.FindOrCreate("n" + std::to_string(k)), entries[static_cast<size_t>(k)]);
    }
    EXPECT_EQ(map.Size(), 1000u);
    EXPECT_EQ(map.Find("n1000"), nullptr);
    EXPECT_EQ(IdentifierMap().Find("n0"), nullptr);
}

// Names of any length keep their bytes with their entry, and a walk under
// way meets the names entered after its cursor, in byte order.
TEST(IdentifierTest, WalkMeetsNamesEnteredDuringItInByteOrder) {
    TestModel model;
    IdentifierMap& map = model.Program().GetIdentifierMap();
    const std::string longName(300, 'x');
    map.FindOrCreate("m");
    map.FindOrCreate("b");
    std::vector<std::string> names;
    for (IdentifierEntry* entry = map.First(); entry; entry = map.Next()) {
        names.emplace_back(entry->Name());
        if (names.size() == 1)
            for (const std::string& name : {longName, std::string("a"), std::string("x"), std::string("m\xff")})
                map.FindOrCreate(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"b", "m", "m\xff", "x", longName}));
    EXPECT_EQ(std::string(map.Find(longName)->Text()), longName);
    EXPECT_EQ(map.Size(), 6u);
}

TEST(IdentifierTest, SameNameAcrossScopesAndUnnamedObjects) {
    TestModel model;
    CProgramObject& program = model.Program();
    CPartObject* part = program.NewPart(kKindPart);
    CVelixNamedObject* outer = program.NewIndex("i");
    CVelixNamedObject* inner = part->NewIndex("i");
    CVelixNamedObject* other = part->NewIndex("j");
    CVariableObject* unnamed = part->NewVariable(nullptr);
    EXPECT_NE(outer->GetIdentifierRef().GetEntry(), inner->GetIdentifierRef().GetEntry());
    EXPECT_TRUE(outer->IsSameName(*inner));
    EXPECT_FALSE(inner->IsSameName(*other));
    EXPECT_FALSE(unnamed->IsSameName(*unnamed));
    EXPECT_EQ(unnamed->GetName(), nullptr);
    EXPECT_EQ(unnamed->GetIdentifierRef().GetNameOrEmpty(), "");
    EXPECT_FALSE(unnamed->GetIdentifierRef().NameEquals(""));
    EXPECT_EQ(unnamed->GetNameForMessage(), std::string("VARIABLE"));
}

}  // namespace
