#include "model/DomainObject.h"

#include "model/Formula.h"

CDomainObject::~CDomainObject() {
    for (CFormula* condition : conditions_)
        delete condition;
}

CDomainRange* CDomainObject::AddRange(CVelixObject* object) {
    CDomainRange* range = new CDomainRange(object);
    AddChild(range);
    return range;
}

CDomainRef* CDomainObject::AddReference(const std::string& name) {
    CDomainRef* reference = new CDomainRef(GetOwner());
    reference->SetName(name);
    AddChild(reference);
    return reference;
}

void CDomainObject::SetComplement(CDomainObject* first) {
    baseDomain_ = first;
    first->complement_ = this;
}
