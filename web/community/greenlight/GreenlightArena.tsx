// The community's voting room for game concepts: a lobby, one concept at a time while voting,
// and a completed screen once the queue is empty.
import type { CurrentUser } from '../../frame/api/types';
import type { CatalogApp } from '../../frame/catalog/types';
import { ErrorLine } from '../../frame/ui/ErrorLine';
import { ArenaLobby } from './ArenaLobby';
import { CompletedScreen } from './CompletedScreen';
import { isPitchManager } from './pitch_rules';
import { RewardToast } from './RewardToast';
import { useGreenlightArena } from './useGreenlightArena';
import { VotingScreen } from './VotingScreen';

export interface GreenlightArenaProps {
  apps: CatalogApp[];
  currentUser: CurrentUser | null;
  // Given by the shell with the other views' callbacks; the arena opens no title itself.
  onSelectApp?: (appId: string) => void;
  onOpenLogin: () => void;
  onOpenAdmin?: () => void;
  onRewardReceived: (bucks: number, newBalance: number) => void;
}

export function GreenlightArena({ apps, currentUser, onOpenLogin, onOpenAdmin, onRewardReceived }: GreenlightArenaProps) {
  const arena = useGreenlightArena({ apps, currentUser, onOpenLogin, onRewardReceived });
  const manager = isPitchManager(currentUser, apps);

  let screen;
  if (arena.votingMode && arena.current) screen = <VotingScreen arena={arena} pitch={arena.current} />;
  else if (arena.votingMode) screen = <CompletedScreen votesCast={arena.votesCast} xqEarned={arena.xqEarned} onReturn={arena.exitVoting} />;
  else {
    screen = (
      <ArenaLobby
        currentUser={currentUser}
        loading={arena.loading}
        queueLength={arena.queue.length}
        onStartVoting={arena.startVoting}
        onCheckForNew={() => void arena.reload()}
        onManagePitches={manager && onOpenAdmin ? onOpenAdmin : undefined}
      />
    );
  }
  const completed = arena.votingMode && !arena.current;
  return (
    <section className="min-h-full" data-testid="greenlight-arena">
      {arena.unsent.length > 0 && (
        <div className="mx-auto flex max-w-3xl flex-col gap-2 px-8 pt-6" data-testid="unsent-votes">
          {arena.unsent.map((entry) => (
            <ErrorLine key={entry.pitchId} text={entry.text} />
          ))}
        </div>
      )}
      {screen}
      {arena.toast && !completed && <RewardToast toast={arena.toast} />}
    </section>
  );
}
