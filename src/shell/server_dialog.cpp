/*
 * Lets the user point the program at a database server, or back at the shared folder, and restarts
 * it on that choice. ChooseServer prefills a connection form from the saved address, and its
 * Connect button tests the address with ReachServer before the dialog may close. After acceptance
 * the record windows must close and the current company is saved. The address is then written to
 * or removed from the settings, and RestartOn launches a new process with --database or --folder
 * and closes the main window.
 */
#include "server_dialog.h"

#include "core_state.h"
#include "failure.h"
#include "program_year.h"
#include "prompts.h"
#include "settings_store.h"
#include "shell.h"
#include "startup.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kApp = QStringLiteral("Korimbo Ruva");
const QString kSection = QStringLiteral("Server");
const QString kKey = QStringLiteral("Address");

// Starts the program again on a server (or, with none, on the shared folder) and
// ends this run as Exit does.
void RestartOn(const QString& server) {
    QStringList args;
    if (server.isEmpty())
        args << QStringLiteral("--folder") << Core().ProgramFolder;
    else
        args << QStringLiteral("--database") << server;
    // The new run is detached, so it outlives this one, whose main window closes right after.
    QProcess::startDetached(QCoreApplication::applicationFilePath(), args);
    if (Shell* shell = TheShell()) shell->mainWidget()->close();
}

bool WindowsClosed() {
    return CloseRecordWindows(
        Tr(QStringLiteral("Please close Korimbo Ruva windows before proceeding."),
           QStringLiteral("Svp fermer les fenêtres avant de continuer.")));
}

} // namespace

bool ReachServer(const ServerTarget& target, QVector<int>* years, QString* error) {
    // Each PasswordNeeded failure asks for a password, at most three times: the first prompt is
    // plain, the second and third add the refused line. A fourth refusal, any other Failure or an
    // empty answer returns false with the failure's description in error; other exceptions reach
    // the caller.
    for (int attempt = 1;; ++attempt) {
        try {
            *years = Database::ServerYears(target);
            return true;
        } catch (const Failure& f) {
            QString typed;
            // After a password the server refused, the question says so.
            const QString refused =
                attempt > 1 ? Tr(QStringLiteral("The server did not accept that password.\n"),
                                 QStringLiteral("Le serveur n'a pas accepté ce mot de passe.\n"))
                            : QString();
            if (f.number() == FailureNo::PasswordNeeded && attempt <= 3)
                typed = Core().prompts().password(
                    refused + Tr(QStringLiteral("Password of %1 on %2:"),
                                 QStringLiteral("Mot de passe de %1 sur %2 :"))
                                  .arg(target.user.isEmpty() ? Tr(QStringLiteral("your account"),
                                                                  QStringLiteral("votre compte"))
                                                             : target.user,
                                       target.display()),
                    Core().AppTitle);
            if (typed.isEmpty()) {
                *error = f.description();
                return false;
            }
            // The typed password is set for the session only, and the loop tries again.
            Database::SetSessionPassword(typed);
        }
    }
}

void ChooseServer() {
    QDialog dialog(TheShell() ? TheShell()->mainWidget() : nullptr);
    dialog.setObjectName(QStringLiteral("frmServer"));
    dialog.setWindowTitle(
        Tr(QStringLiteral("Work from a Server"), QStringLiteral("Travailler sur un serveur")));
    auto* host = new QLineEdit(&dialog);
    host->setObjectName(QStringLiteral("txtHost"));
    auto* port = new QSpinBox(&dialog);
    port->setObjectName(QStringLiteral("txtPort"));
    // Any TCP port is allowed; the initial value stays unless the saved address names a port above
    // 0.
    port->setRange(1, 65535);
    port->setValue(5432);
    auto* database = new QLineEdit(&dialog);
    database->setObjectName(QStringLiteral("txtDatabase"));
    auto* user = new QLineEdit(&dialog);
    user->setObjectName(QStringLiteral("txtUser"));
    auto* tls = new QComboBox(&dialog);
    tls->setObjectName(QStringLiteral("cboTls"));
    // libpq's sslmode values, the client's default first.
    for (const char* mode : {"prefer", "require", "verify-ca", "verify-full", "disable"})
        tls->addItem(QLatin1String(mode));
    const ServerTarget current = ServerTarget::Parse(Core().ServerAddress);
    // Fields are prefilled only from a valid address given as host fields, not as a service name.
    if (current.valid && current.service.isEmpty()) {
        host->setText(current.host);
        if (current.port > 0) port->setValue(current.port);
        database->setText(current.database);
        user->setText(current.user);
        // On this non-editable list, setCurrentText selects a matching mode and otherwise keeps
        // the current one.
        if (!current.sslMode.isEmpty()) tls->setCurrentText(current.sslMode);
    }
    auto* form = new QFormLayout;
    form->addRow(Tr(QStringLiteral("&Host:"), QStringLiteral("&Hôte :")), host);
    form->addRow(Tr(QStringLiteral("&Port:"), QStringLiteral("&Port :")), port);
    form->addRow(Tr(QStringLiteral("&Database:"), QStringLiteral("&Base de données :")), database);
    form->addRow(Tr(QStringLiteral("&User:"), QStringLiteral("&Utilisateur :")), user);
    form->addRow(Tr(QStringLiteral("&Encryption (TLS):"), QStringLiteral("&Chiffrement (TLS) :")),
                 tls);
    auto* note = new QLabel(
        Tr(QStringLiteral("The program never keeps a password: the server client's password "
                          "file serves, or the program asks for it when it connects."),
           QStringLiteral("Le programme ne garde jamais de mot de passe : le fichier de mots de "
                          "passe du client du serveur sert, ou le programme le demande à la "
                          "connexion.")),
        &dialog);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* connect = buttons->addButton(
        Tr(QStringLiteral("&Connect"), QStringLiteral("&Connecter")), QDialogButtonBox::AcceptRole);
    QPushButton* folder = buttons->addButton(
        Tr(QStringLiteral("Use the Shared &Folder"), QStringLiteral("Utiliser le &répertoire")),
        QDialogButtonBox::ActionRole);
    // Going back to the folder is offered only when a server address is saved.
    folder->setEnabled(!Core().ServerAddress.isEmpty());
    buttons->addButton(QDialogButtonBox::Cancel)
        ->setText(Tr(QStringLiteral("Cancel"), QStringLiteral("Annuler")));
    connect->setDefault(true);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    bool toFolder = false;
    // toFolder and address are captured by reference; exec runs inside this function, so both
    // outlive every click.
    QObject::connect(folder, &QPushButton::clicked, &dialog, [&] {
        toFolder = true;
        dialog.accept();
    });
    QString address;
    QObject::connect(connect, &QPushButton::clicked, &dialog, [&] {
        address = ServerTarget::Address(host->text(), port->value(), database->text(), user->text(),
                                        tls->currentText());
        QString error;
        // Parse also fills error, so one message box serves both an invalid address and an
        // unreachable server, and the dialog stays open.
        const ServerTarget target = ServerTarget::Parse(address, &error);
        QVector<int> years;
        if (!target.valid || !ReachServer(target, &years, &error)) {
            MsgBox(error, Buttons::Ok, Icon::Warning, dialog.windowTitle());
            return;
        }
        dialog.accept();
    });
    host->setFocus();
    if (dialog.exec() != QDialog::Accepted) return;
    // Nothing changes unless the record windows all close. The current company is saved before the
    // restart.
    if (!WindowsClosed()) return;
    SaveCurrentCompany();
    if (toFolder) {
        // With the key removed, RestartOn is given an empty server and passes --folder with the
        // program folder.
        Core().settings().remove(kApp, kSection, kKey);
        RestartOn({});
    } else {
        Core().settings().write(kApp, kSection, kKey, address);
        RestartOn(address);
    }
}

void RegisterServerCommands(Shell* main) {
    // A null shell registers nothing.
    if (!main) return;
    main->setCommand(QStringLiteral("mnuFileServer"), [] { ChooseServer(); });
}
