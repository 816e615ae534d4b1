/*
 * Keeps the message twice: as std::string for what(), as QString for Message().
 */
#include "datamodule/edatabaseerror.h"

EDatabaseError::EDatabaseError(const QString& Message)
    : std::runtime_error(Message.toStdString()), FMessage(Message) {}
