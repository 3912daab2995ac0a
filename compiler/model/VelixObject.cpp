#include "model/VelixObject.h"

CVelixObject::~CVelixObject() {
    for (CVelixObject* child : children_)
        delete child;
}

bool CVelixObject::Determine() {
    // Placeholder protocol until the object model lands: children in order.
    bool ok = true;
    for (CVelixObject* child : children_)
        ok = child->Determine() && ok;
    determineState_ = ok ? 2 : 3;
    return ok;
}
