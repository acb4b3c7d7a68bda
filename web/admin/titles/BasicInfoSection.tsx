// "Basic Information & Storefront": name, slug, copy, images, visibility, screenshots and tags,
// and the button that opens the store copilot.
import { Icon } from '../../frame/ui/Icon';
import { INPUT, LABEL, MONO_INPUT, SECTION, SECTION_TITLE } from '../ui/styles';
import { ScreenshotsField } from './ScreenshotsField';
import { TagField } from './TagField';
import { slugFrom } from './title_rules';
import type { TitleEditor } from './useTitleEditor';

export function BasicInfoSection({ editor, isAdmin }: { editor: TitleEditor; isAdmin: boolean }) {
  const form = editor.titleForm;
  const text = (id: string, label: string, value: string | undefined, field: 'tagline' | 'iconUrl' | 'bannerUrl') => (
    <div>
      <label htmlFor={id} className={LABEL}>
        {label}
      </label>
      <input id={id} className={INPUT} value={value ?? ''} onChange={(event) => editor.updateForm({ [field]: event.target.value })} />
    </div>
  );
  return (
    <section className={SECTION}>
      <div className="mb-3 flex items-center justify-between gap-3">
        <h3 className={SECTION_TITLE}>
          <Icon name="gamepad" className="h-4 w-4 text-primary" />
          Basic Information &amp; Storefront
        </h3>
        <button
          type="button"
          title="Generate high-converting store copy, taglines, tags, or Discord announcements"
          className="inline-flex items-center gap-1.5 rounded-lg border border-indigo-500/40 bg-indigo-500/10 px-3 py-1.5 text-xs font-semibold text-indigo-300 hover:bg-indigo-500/20"
          onClick={() => editor.setStoreListingOpen(true)}
        >
          <Icon name="sparkles" className="h-3.5 w-3.5" />
          AI Store &amp; Marketing Copilot
        </button>
      </div>
      <div className="grid grid-cols-2 gap-3">
        <div>
          <label htmlFor="title-name" className={LABEL}>
            Game Name
          </label>
          <input id="title-name" required className={INPUT} value={form.name ?? ''} onChange={(event) => editor.updateForm({ name: event.target.value })} />
        </div>
        <div>
          <label htmlFor="title-id" className={LABEL}>
            Unique Slug / ID
          </label>
          <input id="title-id" required className={MONO_INPUT} value={form.id ?? ''} onChange={(event) => editor.updateForm({ id: slugFrom(event.target.value) })} />
        </div>
        <div className="col-span-2">{text('title-tagline', 'Tagline', form.tagline, 'tagline')}</div>
        <div className="col-span-2">
          <label htmlFor="title-description" className={LABEL}>
            Description
          </label>
          <textarea id="title-description" rows={2} className={INPUT} value={form.description ?? ''} onChange={(event) => editor.updateForm({ description: event.target.value })} />
        </div>
        {text('title-icon', 'Icon URL', form.iconUrl, 'iconUrl')}
        {text('title-banner', 'Banner URL', form.bannerUrl, 'bannerUrl')}
        <div className="col-span-2">
          <CatalogVisibility editor={editor} isAdmin={isAdmin} />
        </div>
        <div className="col-span-2">
          <ScreenshotsField screenshots={form.screenshots} onChange={(screenshots) => editor.updateForm({ screenshots })} />
        </div>
        <div className="col-span-2">
          <TagField tags={form.tags ?? []} onChange={(tags) => editor.updateForm({ tags })} input={editor.tagInput} onInput={editor.setTagInput} />
        </div>
      </div>
    </section>
  );
}

// Administrators choose; everyone else sees where the listing stands.
function CatalogVisibility({ editor, isAdmin }: { editor: TitleEditor; isAdmin: boolean }) {
  const form = editor.titleForm;
  if (isAdmin) {
    return (
      <div>
        <label htmlFor="title-visibility" className={LABEL}>
          Catalog Visibility
        </label>
        <select id="title-visibility" className={INPUT} value={form.defaultAccess || 'invite_only'} onChange={(event) => editor.updateForm({ defaultAccess: event.target.value })}>
          <option value="invite_only">Invite / Assigned Only (Private)</option>
          <option value="public">Public (Visible to All)</option>
        </select>
      </div>
    );
  }
  const approved = form.submissionStatus === 'approved';
  return (
    <div>
      <span className={LABEL}>Catalog Visibility</span>
      <div className="flex items-center justify-between rounded-lg border border-border bg-background px-3 py-2 text-sm" data-testid="visibility-indicator">
        <span className={approved ? 'text-emerald-300' : 'text-slate-200'}>{approved ? 'Public (Approved)' : 'Invite Only (Private)'}</span>
        <span className="text-[11px] text-slate-500">{approved ? 'Approved by Admin' : 'Submit below for public'}</span>
      </div>
    </div>
  );
}
