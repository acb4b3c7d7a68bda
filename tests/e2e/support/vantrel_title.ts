// The catalogue record of the test title Vantrel that the real-launcher tests add to the
// stand-in web API; each test adds what its flow needs (packages, developer mode, access).
export function vantrelTitle(fields: Record<string, unknown>): Record<string, unknown> {
  return {
    id: 'vantrel',
    name: 'Vantrel',
    tagline: 'Three-on-three ball in low gravity.',
    description: 'A test title.',
    iconUrl: '',
    bannerUrl: '',
    defaultAccess: 'public',
    tags: ['Sports'],
    ...fields,
  };
}
