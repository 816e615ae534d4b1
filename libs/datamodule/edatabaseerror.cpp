/*
 * Passes the message unchanged to the base error, adding no text.
 */
#include "libs/datamodule/edatabaseerror.h"

EDatabaseError::EDatabaseError(const QString& Message)
    : ECorvaneError(Message) {}
