// The guided tour's tracks. The tour's content is not written yet; each track has one step
// that shows where it starts.
export interface TourStep {
  id: string;
  title: string;
  body: string;
  navState?: {
    view?: 'browse' | 'greenlight' | 'game';
    personaMode?: 'player' | 'developer';
    activeTab?: 'packaged' | 'specs' | 'developer' | 'chat';
    devHubTab?: 'engine' | 'tasks' | 'feedback';
  };
}

export const PLAYER_TOUR_STEPS: TourStep[] = [
  { id: 'player-start', title: 'Your library', body: 'Pick a title to install and play it.', navState: { view: 'game', personaMode: 'player', activeTab: 'packaged' } },
];

export const DEVELOPER_TOUR_STEPS: TourStep[] = [
  { id: 'developer-start', title: 'The developer hub', body: 'Sync a workspace and open the project.', navState: { view: 'game', personaMode: 'developer', activeTab: 'developer', devHubTab: 'engine' } },
];
