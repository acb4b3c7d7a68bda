// The Greenlight voting view: a stand-in until the community features are built.
import type { CatalogApp, CurrentUser } from '../frame';

export interface GreenlightArenaProps {
  apps: CatalogApp[];
  currentUser: CurrentUser | null;
  onSelectApp: (appId: string) => void;
  onOpenLogin: () => void;
  onOpenAdmin: () => void;
  onRewardReceived: (bucks: number, newBalance: number) => void;
}

export function GreenlightArena(_props: GreenlightArenaProps) {
  return (
    <section className="p-8" data-testid="greenlight-arena">
      <h1 className="text-2xl font-bold text-white">Greenlight Arena</h1>
    </section>
  );
}
