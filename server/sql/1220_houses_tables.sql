-- School houses and each learner's house. A membership follows the learner across classes and
-- years. Internal tables: the house procedures of 1221 are the only way in.

create table velmora_private.school_houses (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  name text not null check (btrim(name) <> ''),
  sort_order integer not null,
  unique (school_id, name)
);

create table velmora_private.student_houses (
  student_id uuid primary key references public.students (id) on delete cascade,
  school_id uuid not null references public.schools (id) on delete cascade,
  house_id uuid not null references velmora_private.school_houses (id) on delete cascade,
  assigned_by uuid references auth.users (id) on delete set null,
  assigned_at timestamptz not null default now()
);
create index student_houses_house_idx on velmora_private.student_houses (house_id);
create index student_houses_school_idx on velmora_private.student_houses (school_id);

-- The four houses, unless the school has houses already.
create function velmora_private.seed_school_houses(p_school uuid) returns void
language sql security definer set search_path = pg_catalog
as $$
  insert into velmora_private.school_houses (school_id, name, sort_order)
    select p_school, h.name, h.position
    from unnest(array['Red House', 'Blue House', 'Green House', 'Yellow House']) with ordinality as h(name, position)
    where not exists (select from velmora_private.school_houses where school_id = p_school)
$$;

-- Registration seeds the houses of a new school itself; this runs when the transaction that made
-- a school commits, so a school made any other way has them too.
create function velmora_private.schools_houses() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if exists (select from public.schools where id = new.id) then
    perform velmora_private.seed_school_houses(new.id);
  end if;
  return null;
end $$;
create constraint trigger schools_houses after insert on public.schools
  deferrable initially deferred
  for each row execute function velmora_private.schools_houses();

-- Schools that existed before this migration.
do $$ begin perform velmora_private.seed_school_houses(id) from public.schools; end $$;
