/*
 * Holds the virtual destructor that lets bindings be deleted through their base.
 */
#include "libs/ui/tpropertybinding.h"

TPropertyBinding::~TPropertyBinding() = default;
