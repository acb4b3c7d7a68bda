// The title's chat tab: a stand-in until the community features are built.
import type { CatalogApp, CurrentUser } from '../frame';

export interface CommunityChatProps {
  app: CatalogApp;
  currentUser: CurrentUser | null;
  onOpenDM: (userId: string) => void;
  onUpdateCurrentUser: (user: CurrentUser) => void;
  onOpenAiAssistant: (prompt?: string) => void;
}

export function CommunityChat({ app }: CommunityChatProps) {
  return (
    <section className="p-8" data-testid="community-chat">
      <h2 className="text-xl font-bold text-white">{app.name} Chat</h2>
    </section>
  );
}
