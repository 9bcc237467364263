// The player panel and the manual assignment buttons of the main window; the
// work is PlaybackControl's.
#include "app/TForm1.h"

#include "app/AssignmentTab.h"
#include "app/PlaybackControl.h"
#include "app/PlayerPanel.h"
#include "app/SongFactsPanel.h"
#include "app/StaffTab.h"
#include "app/TMidi.h"
#include "staff/StaffLayout.h"

#include <QPushButton>

namespace versilla::app {

void TForm1::connectPlayback() {
    PlaybackControl* play = m_play.get();
    connect(Panel2->s1_abspielen, &QPushButton::clicked, play, [play] { play->s1_abspielenClick(); });
    connect(Panel2->s1_stopp, &QPushButton::clicked, play, [play] { play->s1_stoppClick(); });
    connect(Panel2->s1_weiter, &QPushButton::clicked, play, [play] { play->s1_weiterClick(); });
    connect(TabSheet5->s5_eintragen, &QPushButton::clicked, play, [this, play] {
        // The play time of the click; the focus leaves the button.
        const std::int32_t ms = m_song->GetPlayMs();
        Panel1->setFocus();
        play->assignmentTap(ms);
    });
    connect(TabSheet5->s5_abbrechen, &QPushButton::clicked, play, [play] { play->s5_abbrechenClick(); });
    connect(TabSheet5->s5_loeschen, &QPushButton::clicked, play, [play] { play->s5_loeschenClick(); });
    connect(TabSheet5->s5_zeit, &QPushButton::clicked, play, [play] { play->s5_zeitClick(); });

    // The staff view is the display update's second user: it resets for the
    // start tick, follows the play cursor page by page, and sets its paging
    // buttons for the page shown once Stop releases them.
    StaffTab* staff = TabSheet6;
    connect(play, &PlaybackControl::staffPlayStarting, staff, &StaffTab::playbackStarting);
    connect(play, &PlaybackControl::staffCursorUpdate, staff, &StaffTab::playCursorUpdate);
    connect(play, &PlaybackControl::staffControlsReleased, staff, [staff] { staff->draw(staff::kRedraw); });
}

} // namespace versilla::app
