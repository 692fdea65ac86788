#include "GifWriteHandler.h"

bool GifWriteHandler::write(const QImage&) { return false; }
