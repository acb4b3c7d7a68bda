// Stand-in for the Feedback & Ideas tab: the administrator's inbox of player feedback.
import type { CatalogApp } from '../../frame';
import type { TeamTabState } from '../team/useTeamTab';
import { StandInTab } from '../ui/StandInTab';
import type { FeedbackTabState } from './useFeedbackTab';

export interface FeedbackTabProps {
  feedback: FeedbackTabState;
  apps: CatalogApp[];
  // Bounties update the author's balance in the team's account list.
  team: TeamTabState;
}

export function FeedbackTab({ feedback }: FeedbackTabProps) {
  return <StandInTab title="Feedback & Ideas" testId="feedback-tab">{`Feedback & Ideas (${feedback.items.length})`}</StandInTab>;
}
