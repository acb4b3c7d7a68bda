// Stand-in for the Public Submissions tab: the administrator's queue of listing requests.
import { StandInTab } from '../ui/StandInTab';
import type { Submissions } from './useSubmissions';

export interface SubmissionsTabProps {
  submissions: Submissions;
  // "Inspect in Catalog": opens the title in the projects tab when the catalogue has it.
  onInspect: (appId: string) => void;
}

export function SubmissionsTab({ submissions }: SubmissionsTabProps) {
  return <StandInTab title="Public Game Submissions Queue" testId="submissions-tab">{`ALL (${submissions.queue.length})`}</StandInTab>;
}
