// Stand-in for the Team & Permissions tab: accounts, roles, per-title access and currency.
import type { CatalogApp, CurrentUser } from '../../frame';
import { StandInTab } from '../ui/StandInTab';
import type { TeamTabState } from './useTeamTab';

export interface TeamTabProps {
  team: TeamTabState;
  apps: CatalogApp[];
  currentUser: CurrentUser | null;
}

export function TeamTab({ team }: TeamTabProps) {
  return <StandInTab title="Team & Permissions" testId="team-tab">{`Team Accounts (${team.accounts.length})`}</StandInTab>;
}
