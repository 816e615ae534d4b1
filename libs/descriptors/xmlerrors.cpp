/*
 * Fixes the wording of the binding errors: the derived constructors pass finished text to
 * EXMLBindingError, which hands it to ECorvaneError and keeps a copy for Message().
 */
#include "libs/descriptors/xmlerrors.h"

EXMLBindingError::EXMLBindingError(const QString& message)
    : ECorvaneError(message), FMessage(message) {}

EDOMParseError::EDOMParseError(const QString& message, const QString& fileName, int line,
                               int column)
    : EXMLBindingError(message), FFileName(fileName), FLine(line), FColumn(column) {}

EIntfCastError::EIntfCastError(const QString& fileName)
    : EXMLBindingError(QStringLiteral("Interface not supported")), FFileName(fileName) {}

// Both texts go into one arg() call, which substitutes in a single pass, so a "%1" inside fromText
// stays literal; chained calls would replace it.
EVariantTypeCastError::EVariantTypeCastError(const QString& fromText, const QString& toType)
    : EXMLBindingError(QStringLiteral("Could not convert variant of type (String) into type (%1): '%2'")
                           .arg(toType, fromText)) {}

EListError::EListError(int index)
    : EXMLBindingError(QStringLiteral("List index out of bounds (%1)").arg(index)) {}
