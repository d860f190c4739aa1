#pragma once
// The "Email" page of the "Connect" tab: the mail form (addresses, attachment, subject and body),
// "Envoyer" and "Annuler", and the connection settings panel with its help buttons. Everything it
// does goes through MailFlow; the page only binds the controls.
#include <QPoint>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace kerbo {

class MailFlow;
class Workspace;

class MailPanel : public QWidget {
    Q_OBJECT
public:
    static inline const QString helpServerText = QStringLiteral(
        "Saisir votre serveur SMTP :  connexion internet (ex: smtp.orange.fr), il est donné par votre "
        "fournisseur d'accès ; messagerie Outlook ou Outlook Express : il figure dans les paramètres "
        "de votre compte de messagerie ; messagerie externe (ex: smtp.mail.yahoo.fr) : il est indiqué "
        "par le service de messagerie. Un autre port que 25 s'ajoute après deux-points (ex: "
        "smtp.orange.fr:587).");
    static inline const QString helpLoginText = QStringLiteral(
        "Vous devez saisir ici votre nom d'utilisateur : soit de votre connexion internet, soit de votre "
        "messagerie Outlook ou Outlook Express, soit celui d'une messagerie  externe (yahoo, hotmail...). "
        "Le login devra correspondre au serveur SMTP.");
    static inline const QString helpPasswordText =
        QStringLiteral("Vous devez saisir ici votre mot de passe (correspondant au login).");
    // The settings panel's distance from the page's left edge.
    static constexpr int settingsLeft = 120;

    explicit MailPanel(Workspace &ws, QWidget *parent = nullptr);
    ~MailPanel() override;

    MailFlow &flow() { return *m_flow; }

    // Showing the page: the settings panel opens when no login is stored, else it closes. Run
    // by the page's own showing; a host may call it as well.
    void enterPage();
    // A connected user chosen in the presence list while this page is shown: the user's own
    // address as sender, theirs as recipient, the focus on the subject.
    void addressTo(const QString &recipientAddress);

signals:
    // "Fonctionnement de l'aide" chosen in a help button's menu: the window shows its explanation
    // of help mode at this point (in the window's coordinates, under the button).
    void helpExplanationRequested(const QPoint &atInWindow);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildForm();
    QFrame *buildSettingsPanel();
    QToolButton *helpButton(const char *objectName, const QString &name, const QString &text);
    void showSettings();
    void hideSettings();
    void validateSettings();
    void browse();
    void send();
    void showBusy(bool busy);

    Workspace &m_ws;
    MailFlow *m_flow;
    QLineEdit *m_sender = nullptr;
    QLineEdit *m_recipient = nullptr;
    QLineEdit *m_attachment = nullptr;
    QLineEdit *m_subject = nullptr;
    QPlainTextEdit *m_body = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_status = nullptr;
    QFrame *m_settings = nullptr;
    QLineEdit *m_server = nullptr;
    QLineEdit *m_login = nullptr;
    QLineEdit *m_password = nullptr;
};

} // namespace kerbo
