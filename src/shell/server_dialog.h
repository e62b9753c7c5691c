#pragma once

#include "database.h"

#include <QVector>

class Shell;

// Reaches a server and reads the years it holds; where the server wants a password
// the client's files do not give, asks for it (a few times) and keeps it for this
// run only. False, with *error set, when it cannot be reached.
bool ReachServer(const ServerTarget& target, QVector<int>* years, QString* error);

// File > Work from a Server...: the server's host, port, database, user and TLS
// mode, or back to the shared folder. The choice is remembered (never a
// password) and the program starts again on it.
void ChooseServer();

void RegisterServerCommands(Shell* main);
