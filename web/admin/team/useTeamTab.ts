// The Team & Permissions tab's state, held by the studio so that leaving the tab keeps it: the
// account list the frame loads on every visit, and the new-member dialog its header opens.
import { useCallback, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import type { AdminUser } from '../../frame/api/admin';

export function useTeamTab() {
  const [accounts, setAccounts] = useState<AdminUser[]>([]);
  const [loading, setLoading] = useState(false);
  const [addMemberOpen, setAddMemberOpen] = useState(false);

  const loadTeam = useCallback(async () => {
    setLoading(true);
    try {
      setAccounts(await apiClient.fetchUsers());
    } catch (error) {
      console.error('Failed to load team users:', error);
    } finally {
      setLoading(false);
    }
  }, []);

  return { accounts, setAccounts, loading, loadTeam, addMemberOpen, openAddMember: () => setAddMemberOpen(true), closeAddMember: () => setAddMemberOpen(false) };
}

export type TeamTabState = ReturnType<typeof useTeamTab>;
