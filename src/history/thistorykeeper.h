#pragma once

#include "thistoryentry.h"
#include "tformissuer.h"

#include <optional>

namespace Quorvel {
class TIniFile;
}

namespace Quorvel::History {

class THistoryStore;

// Keeps the forms the issuing service issued, as the user's settings say.
class THistoryKeeper
{
public:
    THistoryKeeper(THistoryStore &store, TIniFile &settings) : store_(store), settings_(settings) {}

    THistoryStore &Store() { return store_; }

    // Keeps a printed or exported form with the state of its steps so far;
    // nothing when it was not issued or keeping is off. Throws THistoryError.
    std::optional<THistoryEntry> Keep(const Issuing::TFormData &data, const Issuing::TIssueResult &result,
                                      Report::TFormReport &report, bool internal);
    // Writes down the state of the kept form's steps. Throws THistoryError.
    void Update(THistoryEntry &entry, const Issuing::TIssueResult &result);

    // A step that is due or under way is unknown until it has ended.
    static TCountState CountState(const Issuing::TIssueResult &result);
    static TMailState MailState(const Issuing::TIssueResult &result);

    // The PDF that left the program: the mailed one, else the preview's
    // export, else the printed pages as the preview would export them.
    static QByteArray IssuedPdf(const Issuing::TIssueResult &result, Report::TFormReport &report);

private:
    THistoryStore &store_;
    TIniFile &settings_;
};

} // namespace Quorvel::History
