#include "HeifHandler.h"

bool HeifHandler::canRead() const { return false; }
bool HeifHandler::read(QImage*) { return false; }
bool HeifHandler::write(const QImage&) { return false; }
bool HeifHandler::canRead(QIODevice*) { return false; }
