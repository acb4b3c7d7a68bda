// Stand-in for the Greenlight Pitches tab: versions of a title's pitch, their votes and the
// sentiment digest. It loads its own data.
import type { CatalogApp } from '../../frame';
import { StandInTab } from '../ui/StandInTab';

export interface PitchManagerProps {
  apps: CatalogApp[];
  initialAppId: string | null;
  onOpenAiAssistant?: (prompt?: string) => void;
}

export function PitchManager({ apps, initialAppId }: PitchManagerProps) {
  const selected = apps.find((app) => app.id === initialAppId);
  return (
    <StandInTab title="Greenlight Pitch Versioning & Analytics" testId="pitch-manager">
      {selected ? selected.name : 'No owned titles found'}
    </StandInTab>
  );
}
