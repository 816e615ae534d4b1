/*
 * Defines the binding's virtual-style cleanup out of line, with default behaviour.
 */
#include "ui/tpropertybinding.h"

TPropertyBinding::~TPropertyBinding() = default;
